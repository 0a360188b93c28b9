// Model-file writer.
#include "tools/content/fmo_writer.h"

#include <stdexcept>

namespace {

// Values go out low byte first, and bits above the sixteenth are dropped, so WriteFmo checks its
// counts before they get here.
void Put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void PutFill(std::vector<std::uint8_t>& b, std::uint8_t value, int n) { b.insert(b.end(), n, value); }

// The field takes 128 bytes whatever the text: a 5-character name gives 5 characters, a zero and
// 122 filler bytes. Longer text would shift all that follows, hence the throw.
void PutText(std::vector<std::uint8_t>& b, const std::string& text, std::uint8_t filler) {
  if (text.size() > 127) throw std::runtime_error("model name or path longer than 127 bytes");
  b.insert(b.end(), text.begin(), text.end());
  b.push_back(0);
  PutFill(b, filler, 127 - static_cast<int>(text.size()));
}

}  // namespace

std::vector<FmoPoint> FacingOrder(std::vector<FmoPoint> c, const FmoPoint& facing) {
  if (c.size() < 3) throw std::runtime_error("a face needs three corners");
  // The normal comes from the first three corners alone, so a quad has to be flat. Doubles hold
  // products of 16.16 edges that would overflow 32 bits.
  const double ux = c[1].x - c[0].x, uy = c[1].y - c[0].y, uz = c[1].z - c[0].z;
  const double vx = c[2].x - c[0].x, vy = c[2].y - c[0].y, vz = c[2].z - c[0].z;
  const double n[3] = {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
  const double d = n[0] * facing.x + n[1] * facing.y + n[2] * facing.z;
  if (d == 0) throw std::runtime_error("face seen edge-on");
  // Swapping the two neighbours of corner 0 reverses the winding but keeps a quad's outline
  // intact: 0 1 2 3 becomes 0 3 2 1.
  if (d < 0) {
    if (c.size() == 3) std::swap(c[1], c[2]);
    else std::swap(c[1], c[3]);
  }
  return c;
}

std::vector<std::uint8_t> WriteFmo(const std::string& name, const std::string& texturePath,
                                   const std::vector<FmoGroup>& groups) {
  std::vector<std::uint8_t> b;
  PutText(b, name, 0xCD);
  PutText(b, texturePath, 0xCC);
  if (groups.size() > 0xFFFF) throw std::runtime_error("too many groups");
  Put16(b, static_cast<std::uint32_t>(groups.size()));
  Put16(b, static_cast<std::uint32_t>(groups.size()));
  for (const FmoGroup& g : groups) {
    int corners, record, code;
    switch (g.type) {
      case 0: corners = 3; record = 20; code = 0x21; break;
      case 1: corners = 3; record = 32; code = 0x25; break;
      case 4: corners = 4; record = 24; code = 0x29; break;
      case 5: corners = 4; record = 40; code = 0x2D; break;
      default: throw std::runtime_error("unknown face type");
    }
    const bool textured = g.type == 1 || g.type == 5;
    std::size_t indexCount = g.faces.size() * corners;
    // Both counts are stored in 16 bits. 21,845 triangles give exactly 65,535 indices and still
    // fit; one more throws.
    if (indexCount > 0xFFFF || g.points.size() > 0xFFFF) throw std::runtime_error("group too large");
    Put32(b, 0);
    PutFill(b, 0xCC, 4);
    Put32(b, 0);
    PutFill(b, 0xCC, 4);
    Put32(b, static_cast<std::uint32_t>(g.faces.size() * record));
    Put16(b, static_cast<std::uint32_t>(g.points.size()));
    Put16(b, static_cast<std::uint32_t>(g.type));
    Put16(b, static_cast<std::uint32_t>(indexCount));
    PutFill(b, 0xCC, 2);
    // File corner k holds device corner order[k].
    static const int kTriangle[3] = {0, 2, 1}, kQuad[4] = {0, 3, 1, 2};
    const int* order = corners == 3 ? kTriangle : kQuad;
    for (const FmoFace& f : g.faces)
      for (int k = 0; k < corners; ++k) {
        // For a triangle, order yields only 0 to 2, so the unused index[3] is never read.
        if (f.index[order[k]] >= g.points.size()) throw std::runtime_error("face names a missing vertex");
        Put16(b, f.index[order[k]]);
      }
    // Pads an odd index list to a multiple of four bytes; the stored count leaves the padding out.
    // One triangle takes 6 + 2 bytes.
    if (indexCount & 1) Put16(b, 0);
    for (const FmoFace& f : g.faces) {
      std::size_t start = b.size();
      PutFill(b, 0xCD, record);
      // Taken after PutFill, because growing the vector can move its storage. Bytes not set below
      // keep the 0xCD filler.
      std::uint8_t* r = b.data() + start;
      // Counts the 32-bit words after the first one: a 32-byte record stores 7.
      r[3] = static_cast<std::uint8_t>((record - 4) / 4);
      r[4] = textured ? 0x80 : f.red;
      r[5] = textured ? 0x80 : f.green;
      r[6] = textured ? 0x80 : f.blue;
      r[7] = static_cast<std::uint8_t>(code);
      if (textured)
        for (int k = 0; k < corners; ++k) {
          std::uint8_t u = f.u[order[k]], v = f.v[order[k]];
          // Texel pairs sit 8 bytes apart, at 12, 20, 28 and, for quads, 36. In a quad the pair at
          // 20 belongs to device corner 3.
          r[12 + 8 * k] = g.exchangeUv ? v : u;
          r[13 + 8 * k] = g.exchangeUv ? u : v;
        }
    }
    for (const FmoPoint& p : g.points) {
      Put32(b, static_cast<std::uint32_t>(p.x));
      Put32(b, static_cast<std::uint32_t>(p.y));
      Put32(b, static_cast<std::uint32_t>(p.z));
      Put32(b, 0);
    }
  }
  return b;
}
