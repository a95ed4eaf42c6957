#!/usr/bin/env python3
"""Keeps the script writer's guides true to the product.

- Each first script of a guide (a ```kumogiri block after a line <!-- twin: FILE -->) calls the same commands
  with the same arguments in the same order as its twin, a host-program script that the test suite runs
  against the simulated driver.
- Every message in a guide's message table is, byte for byte, a message the plug-in returns (its code page 932
  literals as the build generates them), and every such message is in the table.
- Every message quoted elsewhere in a guide reads as the plug-in returns it: from its first characters on, the
  whole message, or its beginning cut short with "…"; never another wording nor a message broken over two
  source lines. A quotation (in 「」 or "") worded nearly as a message is held to the same.
- No sentence is broken between two Japanese characters: outside code blocks and tables, no source line that
  ends in a Japanese character is followed by one that starts with one (Markdown renders that break as a
  blank in the middle of the sentence).
- Every link within a guide (](#anchor)) leads to one of its headings.

  check_guides.py GENERATED_DIR GUIDE...
Prints one line per check and "guide checks: N passed, N failed"; exit code 0 or 1.

  check_guides.py --sample-report GUIDE
Prints the guide's sample report of the virtual tablet (the ```text block after the line
<!-- sample report: virtual-tablet -->), for tools/check-release.sh to compare with what the release zip's
tester shows.
"""
import difflib
import os
import re
import sys

COMMANDS = ("WT初期化", "WT破棄", "WT有効", "WT無効", "WT受信イベント設定", "WT情報取得")
# The generated headers that hold the messages the commands answer with, and the literals there that are not
# messages (the success answer, the option words).
MESSAGE_HEADERS = ("tablet/tablet_texts.h", "wintab/wintab_texts.h", "tablet/open_texts.h")
NOT_MESSAGES = {"command_ok_text", "mouse_mode_word_katakana", "mouse_mode_word_latin"}
# Report lines that the guides quote as a script or the tester shows them; compared in prose like the messages.
QUOTED_REPORT_LINES = ("report_no_device_line",)
# A quotation counts as one of a message from this many of its first characters on (fewer for a shorter one).
MESSAGE_PREFIX = 12
ABBREVIATIONS = ("…", "...")
# Texts in 「」 or "" (over one line break at most) and how close to a message one must be to be taken for it.
QUOTATION = re.compile(r'「([^」\n]*(?:\n[^」\n]*)?)」|"([^"\n]*(?:\n[^"\n]*)?)"')
NEAR_MESSAGE = 0.75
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
                out += {"n": b"\n", "r": b"\r", "t": b"\t", "\\": b"\\", '"': b'"'}[literal[i + 1]]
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


def report_lines(generated_dir):
    """The report's lines that prose may quote, decoded, without their line end."""
    with open(os.path.join(generated_dir, "report/report_texts.h"), encoding="utf-8") as stream:
        source = stream.read()
    lines = []
    for name, value in re.findall(r"inline constexpr char (\w+)\[\] =(.*?);", source, re.S):
        if name in QUOTED_REPORT_LINES:
            lines.append(c_literal_bytes(value).decode("cp932").rstrip("\r\n"))
    return lines


def is_japanese(character):
    """Kana, ideographs, the ideographic space and punctuation, full-width forms."""
    code = ord(character)
    return (0x3000 <= code <= 0x30FF or 0x3400 <= code <= 0x4DBF or 0x4E00 <= code <= 0x9FFF or
            0xF900 <= code <= 0xFAFF or 0xFF01 <= code <= 0xFF9F or character in "…―‐")


def prose_lines(guide):
    """(line number, line) outside fenced code blocks, with "" for every line inside one."""
    lines, in_code = [], False
    for number, line in enumerate(guide.split("\n"), 1):
        if line.lstrip().startswith("```"):
            in_code = not in_code
            lines.append((number, ""))
            continue
        lines.append((number, "" if in_code else line))
    return lines


def broken_sentences(guide):
    """'LINE: …end / start…' for every source line ending in a Japanese character that is followed by a line
    starting with one, outside code blocks and tables."""
    found = []
    lines = prose_lines(guide)
    for (number, line), (_, following) in zip(lines, lines[1:]):
        end, start = line.rstrip(), following.strip()
        if not end or not start or end.lstrip().startswith("|") or start.startswith("|"):
            continue
        if is_japanese(end[-1]) and is_japanese(start[0]):
            found.append(f"{number}: …{end[-12:]} / {start[:12]}…")
    return found


def misquoted_messages(guide, messages):
    """'LINE: text' for every place outside code blocks where a message begins (its first MESSAGE_PREFIX
    characters) but the text goes on otherwise than the whole message or its beginning cut short with "…"."""
    text = "\n".join(line for _, line in prose_lines(guide))
    found = []
    for message in set(messages):
        prefix = message[:MESSAGE_PREFIX]
        for match in re.finditer(re.escape(prefix), text):
            at = match.start()
            if any(text.startswith(whole, at) for whole in messages):
                continue
            same = len(prefix)
            while at + same < len(text) and same < len(message) and text[at + same] == message[same]:
                same += 1
            if any(text.startswith(mark, at + same) for mark in ABBREVIATIONS):
                continue
            line = text.count("\n", 0, at) + 1
            found.append(f"{line}: {text[at:at + same + 12]!r}")
    # A quotation worded nearly as a message, from its first characters on or not, is meant to be that message.
    for match in QUOTATION.finditer(text):
        quoted = next(group for group in match.groups() if group is not None)
        cut = next((quoted[:-len(mark)] for mark in ABBREVIATIONS if quoted.endswith(mark)), None)
        if quoted in messages or (cut and any(message.startswith(cut) for message in messages)):
            continue
        if any(difflib.SequenceMatcher(None, quoted, message).ratio() >= NEAR_MESSAGE for message in messages):
            place = f"{text.count(chr(10), 0, match.start()) + 1}: {match.group(0)!r}"
            if place not in found:
                found.append(place)
    return sorted(found, key=lambda place: int(place.split(":")[0]))


def broken_links(guide):
    """Links within the guide (](#anchor)) that lead to no heading, anchors made as the usual Markdown
    renderers make them: lower case, punctuation dropped, blanks as hyphens."""
    prose = "\n".join(line for _, line in prose_lines(guide))
    anchors = {re.sub(r"[^\w\- ]", "", heading.strip().lower()).replace(" ", "-")
               for heading in re.findall(r"^#{1,6} (.*)$", prose, re.M)}
    return sorted(set(re.findall(r"\]\(#([^)]+)\)", prose)) - anchors)


def sample_report(guide):
    """The text of the ```text block that follows the line <!-- sample report: virtual-tablet -->, or None."""
    match = re.search(r"^<!-- sample report: virtual-tablet -->\n```text\n(.*?)^```", guide, re.M | re.S)
    return match.group(1) if match else None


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
    if sys.argv[1] == "--sample-report":
        with open(sys.argv[2], encoding="utf-8") as stream:
            report = sample_report(stream.read())
        sys.stdout.write(report if report is not None else "(no sample report in the guide)\n")
        return 0 if report is not None else 1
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
    quotable = list(messages.values()) + report_lines(generated_dir)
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
        check(f"{name}: messages quoted in the text read as the plug-in returns them",
              misquoted_messages(guide, quotable), [])
        check(f"{name}: no line break inside a Japanese sentence", broken_sentences(guide), [])
        check(f"{name}: a sample report of the virtual tablet", sample_report(guide) is not None, True)
        check(f"{name}: every link within the guide leads to a heading", broken_links(guide), [])
    print(f"guide checks: {passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
