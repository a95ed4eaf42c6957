#!/usr/bin/env python3
"""Keeps the script writer's guides true to the product.

- Each first script of a guide (a ```kumogiri block after a line <!-- twin: FILE -->) calls the same commands
  with the same arguments in the same order as its twin, a host-program script that the test suite runs
  against the simulated driver.
- Every message in a guide's message table is, byte for byte, a message the plug-in returns (its code page 932
  literals as the build generates them), and every such message is in the table.

  check_guides.py GENERATED_DIR GUIDE...
Prints one line per check and "guide checks: N passed, N failed"; exit code 0 or 1.
"""
import os
import re
import sys

COMMANDS = ("WT初期化", "WT破棄", "WT有効", "WT無効", "WT受信イベント設定", "WT情報取得")
# The generated headers that hold the messages the commands answer with, and the literals there that are not
# messages (the success answer, the option words).
MESSAGE_HEADERS = ("tablet/tablet_texts.h", "wintab/wintab_texts.h", "tablet/open_texts.h")
NOT_MESSAGES = {"command_ok_text", "mouse_mode_word_katakana", "mouse_mode_word_latin"}
REPOSITORY = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

COMMAND_CALL = re.compile(r"(?:「([^」]*)」[をで])?(" + "|".join(COMMANDS) + r")")


def guide_calls(code):
    """(command, argument or None) for every command called in kumogiri code, in order."""
    calls = []
    for line in code.split("\n"):
        for match in COMMAND_CALL.finditer(line):
            calls.append((match.group(2), match.group(1)))
    return calls


def twin_calls(text):
    """(command, argument or None) for every command line of a host-program script."""
    calls = []
    for line in text.split("\n"):
        line = line.strip()
        if not line or line.startswith("#") or line.startswith("!"):
            continue
        name, _, argument = line.partition(" ")
        calls.append((name, argument if argument else None))
    return calls


def first_scripts(guide):
    """(twin path, code) for every ```kumogiri block that follows a twin marker."""
    return re.findall(r"^<!-- twin: (\S+) -->\n```kumogiri\n(.*?)^```", guide, re.M | re.S)


def c_literal_bytes(text):
    """The bytes of adjacent C string literals (octal and simple escapes, as the generator writes them)."""
    out = bytearray()
    for literal in re.findall(r'"((?:[^"\\]|\\.)*)"', text):
        i = 0
        while i < len(literal):
            if literal[i] == "\\":
                octal = re.match(r"[0-7]{1,3}", literal[i + 1:])
                if octal:
                    out.append(int(octal.group(0), 8))
                    i += 1 + len(octal.group(0))
                    continue
                out += {"n": b"\n", "t": b"\t", "\\": b"\\", '"': b'"'}[literal[i + 1]]
                i += 2
            else:
                out += literal[i].encode("ascii")
                i += 1
    return bytes(out)


def plugin_messages(generated_dir):
    """Every message literal of the plug-in, decoded from code page 932."""
    messages = {}
    for header in MESSAGE_HEADERS:
        with open(os.path.join(generated_dir, header), encoding="utf-8") as stream:
            source = stream.read()
        for name, value in re.findall(r"inline constexpr char (\w+)\[\] =(.*?);", source, re.S):
            if name not in NOT_MESSAGES:
                messages[name] = c_literal_bytes(value).decode("cp932")
    return messages


def message_table(guide):
    """The first cells of the table whose header's first cell is メッセージ or Message."""
    lines = guide.split("\n")
    for index, line in enumerate(lines):
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if line.startswith("|") and cells[0] in ("メッセージ", "Message"):
            firsts = []
            for row in lines[index + 2:]:
                if not row.startswith("|"):
                    break
                firsts.append(row.strip().strip("|").split("|")[0].strip())
            return firsts
    return None


def main():
    generated_dir, guides = sys.argv[1], sys.argv[2:]
    passed = failed = 0

    def check(name, found, expected):
        nonlocal passed, failed
        if found == expected:
            print(f"ok   {name}")
            passed += 1
        else:
            print(f"FAIL {name}\n     expected: {expected}\n     found:    {found}")
            failed += 1

    messages = plugin_messages(generated_dir)
    for guide_path in guides:
        with open(guide_path, encoding="utf-8") as stream:
            guide = stream.read()
        name = os.path.basename(guide_path)
        scripts = first_scripts(guide)
        check(f"{name}: first scripts with twins", sorted(twin for twin, _ in scripts),
              ["tests/guide/first_script_mouse.txt", "tests/guide/first_script_pen.txt"])
        for twin, code in scripts:
            with open(os.path.join(REPOSITORY, twin), encoding="utf-8") as stream:
                expected = twin_calls(stream.read())
            check(f"{name}: the script of {twin} calls what its twin calls", guide_calls(code), expected)
        table = message_table(guide)
        check(f"{name}: the message table lists every message of the plug-in, as it is",
              sorted(table or []), sorted(messages.values()))
    print(f"guide checks: {passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
