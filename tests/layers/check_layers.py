#!/usr/bin/env python3
"""Checks that the plug-in's folders use one another one way: each folder of src/ includes headers only from
itself and the folders after it in LAYERS. Prints one line per include that reaches up, then
"layer checks: N passed, M failed" and exits 1 on any.

    check_layers.py SRC_FOLDER
"""
import pathlib
import re
import sys

# The plug-in's folders, top first. The tester is a program of its own over the plug-in's modules and is left out.
LAYERS = ["plugin", "tablet", "report", "events", "session", "packets", "wintab", "host_sdk", "win32", "text"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z0-9_]+)/', re.MULTILINE)


def main() -> int:
    src = pathlib.Path(sys.argv[1])
    present = sorted(p.name for p in src.iterdir() if p.is_dir())
    unknown = [name for name in present if name not in LAYERS and name != "tester"]
    failed = [f"src/{name}/: a folder with no place in the layers" for name in unknown]
    passed = 0
    for rank, layer in enumerate(LAYERS):
        for path in sorted((src / layer).glob("*")):
            if not path.is_file():
                continue
            for used in INCLUDE.findall(path.read_text(encoding="utf-8")):
                if used == layer or (used in LAYERS and LAYERS.index(used) > rank):
                    passed += 1
                else:
                    failed.append(f"{path.relative_to(src.parent)} includes {used}/, which is not below {layer}/")
    for line in failed:
        print(line)
    print(f"layer checks: {passed} passed, {len(failed)} failed")
    return 1 if failed or passed == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
