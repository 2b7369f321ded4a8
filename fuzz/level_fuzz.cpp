// Level files come with the game but are read as outside input: any text must give a level or
// an error naming the file, never a crash, a hang or a runaway allocation.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/levels/build/LevelModels.h"
#include "game/levels/data/LevelParser.h"
#include "platform/spline/Spline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Keelhart::leveldata;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const LevelParseResult r = ParseLevel(text, "fuzz.json");
  if (!r) {
    if (r.error.rfind("fuzz.json: ", 0) != 0) std::abort();
    return 0;
  }
  // A level that parses must also make sane geometry.
  const LevelDef& def = *r.level;
  platform::Spline spline;
  std::vector<platform::SplineNode> nodes;
  for (const RiverPointDef& p : def.river.points) nodes.push_back({p.position, p.roll});
  spline.SetNodes(std::move(nodes));
  (void)BankWallSegments(spline, def.river.width);
  for (const ObstacleDef& o : def.obstacles) (void)ObstacleMesh(o.kind, o.size.x > 0 ? o.size : DefaultObstacleSize(o.kind), 1);
  return 0;
}
