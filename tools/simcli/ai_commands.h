// simcli's computer-opponent commands: one computer turn from a rack or a
// layout, and whole games between two computer players.
#pragma once

namespace simcli {

// simcli aiturn --game G --level L --seed S [--layout FILE.json]
int RunAiTurn(int argc, char** argv);
// simcli aivsai --game G --games N --level L --seed S [--table small|large]
int RunAiVsAi(int argc, char** argv);

}  // namespace simcli
