// Room model: the walls, ceiling and floor built from the room's size.
#include "scene/room_model.h"

#include "engine/graphics/texture.h"
#include "platform/strings.h"

namespace {

// Builds a box of six textured grids around the origin and draws the sides that pass a visibility
// test. Load fetches the pictures and fills the surfaces; it has to run before Draw, which does
// nothing without a device. A surface whose picture is unusable keeps faceCount 0, and that zero
// is what Draw and Complete go by. The surfaces own their vertex and face arrays until the
// destructor.
bool Usable(const Texture* t) { return t && t->HasPixels(); }

void BindBuffer(GraphicsDevice* device, Vertex* vertices, int count) {
  VertexBuffer* buffer = nullptr;
  device->CreateVertexBuffer(count, 0, 0, 0, &buffer);
  if (buffer) device->BindVertexBuffer(buffer, vertices);
}

Vertex Point(std::int32_t x, std::int32_t y, std::int32_t z) {
  Vertex v{};
  v.x = x;
  v.y = y;
  v.z = z;
  return v;
}

constexpr std::int32_t kLowered = 0xA0000;  // 10.0

}  // namespace

RoomModel::RoomModel()
    : device(nullptr), width(0), length(0), height(0), wallTextures{}, floorTexture(nullptr),
      ceilingTexture(nullptr), matrix{} {}

RoomModel::~RoomModel() {
  // No device means Load has not run, so there are no images to give back.
  if (device) {
    for (Texture* t : wallTextures)
      if (t) device->ReleaseImage(t);
    if (floorTexture) device->ReleaseImage(floorTexture);
    if (ceilingTexture) device->ReleaseImage(ceilingTexture);
  }
  for (RoomSurface& s : surfaces) {
    // Both pointers are still null for a surface that was left out, which delete[] accepts.
    delete[] s.vertices;
    delete[] s.faces;
  }
}

int RoomModel::Load(GraphicsDevice* d, std::int32_t w, std::int32_t l, std::int32_t h, const WCHAR* roomName) {
  device = d;
  width = w;
  length = l;
  height = h;
  WCHAR folder[300], archive[300];
  WideCopy(folder, u"Rooms\\");
  // The name goes behind the six characters of the prefix; if it does not fit, the folder falls
  // back to the prefix alone.
  if (!WideCopyBounded(folder + 6, 256, roomName)) folder[6] = 0;
  // The bound of 256 in a buffer of 300 leaves room for the suffix appended below.
  if (!WideCopyBounded(archive, 256, roomName)) archive[0] = 0;
  std::size_t n = WideLength(archive);
  WideCopy(archive + n, u".ark");
  static const WCHAR* const kWalls[4] = {u"Wall0.tga", u"Wall1.tga", u"Wall2.tga", u"Wall3.tga"};
  for (int i = 0; i < 4; ++i) wallTextures[i] = device->GetImage(kWalls[i], folder, archive, 7, 0);
  floorTexture = device->GetImage(u"Floor.tga", folder, archive, 7, 0);
  ceilingTexture = device->GetImage(u"Ceiling.tga", folder, archive, 7, 0);
  // Walls 0 and 1 take each other's picture number; walls 2 and 3 take their own.
  BuildWall(0, wallTextures[1]);
  BuildWall(1, wallTextures[0]);
  BuildWall(2, wallTextures[2]);
  BuildWall(3, wallTextures[3]);
  BuildFlat(4, ceilingTexture);
  BuildFlat(5, floorTexture);
  SetIdentityMatrix(&matrix);
  device->SetMatrix(0, &matrix);
  return 0;
}

void RoomModel::BuildWall(int w, Texture* texture) {
  RoomSurface& s = surfaces[w];
  s.texture = texture;
  // Without its picture a wall has nothing to draw (its texel steps come from
  // the picture's size).
  if (!Usable(texture)) return;
  // Whole units become 16.16 fixed point after the division: width 100 gives h = 50.0 and q =
  // 25.0.
  const std::int32_t h = (width >> 1) << 16, q = (width >> 2) << 16;
  const std::int32_t a = (height >> 1) << 16, b = (height >> 2) << 16;
  struct WallShape {
    std::int32_t x0, z0, dx, dz;
  };
  // Start point and column step of each wall. The walls run round the room: with width 100, wall 0
  // goes from (-50, -50) to (-50, 50) in x and z, where wall 1 starts.
  const WallShape shapes[4] = {{-h, -h, 0, q}, {-h, h, q, 0}, {h, h, 0, -q}, {h, -h, -q, 0}};
  const WallShape& sh = shapes[w];
  s.vertexCount = 25;
  s.faceCount = 16;
  s.vertices = new Vertex[25];
  // Vertices are stored column by column, five rows each, with y running from the ceiling side at
  // -a to the floor side at +a, less kLowered.
  for (int c = 0; c < 5; ++c)
    for (int r = 0; r < 5; ++r)
      s.vertices[5 * c + r] = Point(sh.x0 + c * sh.dx, -a + r * b - kLowered, sh.z0 + c * sh.dz);
  const Vertex corners[4][4] = {
      {Point(-h, -a, -h), Point(-h, a, -h), Point(-h, a, h), Point(-h, -a, h)},
      {Point(-h, -a, h), Point(-h, a, h), Point(h, a, h), Point(h, -a, h)},
      {Point(h, -a, h), Point(h, a, h), Point(h, a, -h), Point(h, -a, -h)},
      {Point(h, -a, -h), Point(h, a, -h), Point(-h, a, -h), Point(-h, -a, -h)}};
  for (int k = 0; k < 4; ++k) s.corners[k] = corners[w][k];
  // Texel step for a quarter of the picture: a width of 128 gives 127.0 / 4 = 31.75, so the fourth
  // step ends on texel 127, the last one.
  const std::int32_t du = static_cast<std::int32_t>((static_cast<std::uint32_t>(texture->width - 1) << 16) >> 2);
  const std::int32_t dv = static_cast<std::int32_t>((static_cast<std::uint32_t>(texture->height - 1) << 16) >> 2);
  s.faces = new TexturedQuadFace[16];
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      TexturedQuadFace& f = s.faces[4 * c + r];
      // The four indices walk round the cell's outline: cell 0 uses 0, 1, 6, 5, where 5 is the
      // same row one column on.
      const int base = 5 * c + r;
      f.index[0] = static_cast<std::uint16_t>(base);
      f.index[1] = static_cast<std::uint16_t>(base + 1);
      f.index[2] = static_cast<std::uint16_t>(base + 6);
      f.index[3] = static_cast<std::uint16_t>(base + 5);
      // u grows with the row and v with the column, so the picture's width runs down the wall.
      f.u[0] = r * du; f.u[1] = (r + 1) * du; f.u[2] = (r + 1) * du; f.u[3] = r * du;
      f.v[0] = c * dv; f.v[1] = c * dv; f.v[2] = (c + 1) * dv; f.v[3] = (c + 1) * dv;
    }
  BindBuffer(device, s.vertices, 25);
  BindBuffer(device, s.corners, 4);
}

void RoomModel::BuildFlat(int si, Texture* texture) {
  RoomSurface& s = surfaces[si];
  s.texture = texture;
  if (!Usable(texture)) return;
  // Both axes are laid out from width, in three steps of a third each.
  const std::int32_t h = (width >> 1) << 16, t = (width / 3) << 16, a = (height >> 1) << 16;
  const bool ceiling = si == 4;
  s.vertexCount = 16;
  s.faceCount = 9;
  s.vertices = new Vertex[16];
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      s.vertices[4 * c + r] = ceiling ? Point(-h + c * t, -a - kLowered, -h + r * t)
                                      : Point(-h + c * t, a - kLowered, h - r * t);
  if (ceiling) {
    s.corners[0] = Point(-h, -a, -h);
    s.corners[1] = Point(-h, -a, h);
    s.corners[2] = Point(h, -a, h);
    s.corners[3] = Point(h, -a, -h);
  } else {
    s.corners[0] = Point(-h, a, h);
    s.corners[1] = Point(-h, a, -h);
    s.corners[2] = Point(h, a, -h);
    s.corners[3] = Point(h, a, h);
  }
  // One step, taken from the picture's height, serves u and v alike: height 128 gives 127 / 3,
  // about 42.33 texels.
  const std::int32_t d = static_cast<std::int32_t>((static_cast<std::uint32_t>(texture->height - 1) << 16) / 3u);
  s.faces = new TexturedQuadFace[9];
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) {
      TexturedQuadFace& f = s.faces[3 * c + r];
      const int base = 4 * c + r;
      f.index[0] = static_cast<std::uint16_t>(base);
      f.index[1] = static_cast<std::uint16_t>(base + 1);
      f.index[2] = static_cast<std::uint16_t>(base + 5);
      f.index[3] = static_cast<std::uint16_t>(base + 4);
      f.u[0] = c * d; f.u[1] = c * d; f.u[2] = (c + 1) * d; f.u[3] = (c + 1) * d;
      f.v[0] = r * d; f.v[1] = (r + 1) * d; f.v[2] = (r + 1) * d; f.v[3] = r * d;
    }
  BindBuffer(device, s.vertices, 16);
  BindBuffer(device, s.corners, 4);
}

int RoomModel::Draw(std::int32_t retransform) {
  if (!device) return 0;
  for (RoomSurface& s : surfaces) {
    if (s.faceCount == 0) continue;
    // The outline goes first as a test; a zero result skips the sixteen or nine textured quads of
    // that surface.
    if (!device->DrawIndexed(kModeVisibleQuad, 0, s.corners, 4, &s.cornerFace, 1, retransform)) continue;
    device->SetTexture(0, s.texture);
    device->DrawIndexed(kModeTexturedQuads, 0, s.vertices, s.vertexCount, s.faces, s.faceCount, retransform);
  }
  return 0;
}

bool RoomModel::Complete() const {
  for (const RoomSurface& s : surfaces)
    if (s.faceCount == 0) return false;
  return true;
}
