#pragma once

namespace platform {

/// What the build system stamped into this build when it was configured (cmake/BuildStamp.cmake).
struct BuildStamp {
  /// The project's version ("0.1.0").
  static const char* const version;
  /// Commits up to the stamped one: a number that grows with every build of the branch; empty
  /// without git (a source tarball).
  static const char* const buildNumber;
  /// The full commit hash, followed by "+dirty" when the tree had changes; empty without git.
  static const char* const commit;
  /// The configure day as dd.mm.yy (local time).
  static const char* const date;
};

}  // namespace platform
