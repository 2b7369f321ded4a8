#!/usr/bin/env python3
"""Fails when a source file includes a header of a module it may not use.

The order is declared here, one entry per module (a folder of platform/ or CorvaneTools/, or
game/ or app/): the modules it may include besides itself. A header in a detail/ folder is its
module's own: no other module includes it. Run from anywhere; prints each wrong include as
FILE:LINE and exits 1 when there is one.
"""
import os
import re
import sys

PLATFORM_BASE = {"platform/ecs", "platform/core"}
PLATFORM = {"platform/ecs", "platform/core", "platform/net", "platform/render", "platform/physics",
            "platform/spline", "platform/ui", "platform/replay", "platform/web"}

FRAMEWORK = {"CorvaneTools/common", "CorvaneTools/settings", "CorvaneTools/ECSGame", "CorvaneTools/ui",
             "CorvaneTools/services", "CorvaneTools/views", "CorvaneTools/devtools"}

ALLOWED = {
    "platform/ecs": set(),
    "platform/core": {"platform/ecs"},
    "platform/net": PLATFORM_BASE,
    "platform/render": PLATFORM_BASE,
    "platform/physics": PLATFORM_BASE | {"platform/spline"},
    "platform/spline": PLATFORM_BASE,
    "platform/ui": PLATFORM_BASE | {"platform/render"},
    "platform/replay": PLATFORM_BASE | {"platform/render", "platform/ui"},
    # The browser's backends, over the core only.
    "platform/web": PLATFORM_BASE,
    # The framework: helpers and settings at the bottom, the model over them, the widgets beside
    # the model, the services over both, the model's views and windows over those, the developer
    # tools on top. Each may use the whole engine layer.
    "CorvaneTools/common": PLATFORM,
    "CorvaneTools/settings": PLATFORM,
    "CorvaneTools/ECSGame": PLATFORM | {"CorvaneTools/common", "CorvaneTools/settings"},
    "CorvaneTools/ui": PLATFORM | {"CorvaneTools/common", "CorvaneTools/settings"},
    "CorvaneTools/services": PLATFORM | {"CorvaneTools/common", "CorvaneTools/settings", "CorvaneTools/ECSGame",
                                         "CorvaneTools/ui"},
    "CorvaneTools/views": PLATFORM | {"CorvaneTools/common", "CorvaneTools/settings", "CorvaneTools/ECSGame",
                                      "CorvaneTools/ui", "CorvaneTools/services"},
    "CorvaneTools/devtools": PLATFORM | FRAMEWORK,
    "game": PLATFORM | FRAMEWORK,
    "app": PLATFORM | FRAMEWORK | {"game"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def module_of(path):
    parts = path.split("/")
    if parts[0] in ("platform", "CorvaneTools") and len(parts) > 2:
        return "/".join(parts[:2])
    return parts[0] if parts[0] in ("game", "app") else None


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    wrong = []
    for top in ("platform", "CorvaneTools", "game", "app"):
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                full = os.path.join(folder, name)
                rel = os.path.relpath(full, root).replace(os.sep, "/")
                mine = module_of(rel)
                with open(full, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        theirs = module_of(m.group(1))
                        if theirs is None or theirs == mine:
                            continue
                        if mine not in ALLOWED or theirs not in ALLOWED[mine]:
                            wrong.append(f"{rel}:{number}: {mine} may not include {m.group(1)} ({theirs})")
                        elif "/detail/" in m.group(1):
                            wrong.append(f"{rel}:{number}: {m.group(1)} is private to {theirs}")
    for w in wrong:
        print(w)
    if wrong:
        print(f"{len(wrong)} include(s) against the declared module order (scripts/check_includes.py)")
        return 1
    print("Every include follows the declared module order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
