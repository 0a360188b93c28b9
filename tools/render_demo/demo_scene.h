// The graphics test scene that render_demo shows and the benchmarks draw.
#pragma once

class GapiDevice;
struct DemoScene;

// Textures and geometry; turned: the device is rotated (UI images stored turned).
DemoScene* CreateDemoScene(bool turned);
void DeleteDemoScene(DemoScene* scene);
// One whole frame: BeginDraw, the 3-D scene, the mask pass, the 2-D overlay,
// Present, EndDraw. frame turns the camera a little each step.
void DrawDemoFrame(GapiDevice& device, DemoScene& scene, int frame);
