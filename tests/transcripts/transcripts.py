#!/usr/bin/env python3
"""The transcript table (this folder's NAME.txt files; README.md gives the
format) for the checks written in Python and shell:

  transcripts.py input PROGRAM CASE     the case's standard input bytes
  transcripts.py output PROGRAM CASE    its standard output bytes
  transcripts.py cases                  PROGRAM<TAB>CASE, one case a line
  transcripts.py dump [DIR]             every case of DIR (this folder by
                                        default), one JSON line a case, as
                                        the C++ and JavaScript readers dump
                                        them; a mistake in the data goes to
                                        standard error with exit status 1

As a module: load() gives every case; each knows its dialogue's steps.

The files are read as UTF-8 with Python's surrogate escape, so a byte that
is no UTF-8 (and an escaped byte \\xNN above ASCII) is carried as itself to
every field's bytes, as the other readers carry it.
"""
import os
import sys
from dataclasses import dataclass, field

HERE = os.path.dirname(os.path.abspath(__file__))
OPEN, CLOSE = "\x01", "\x02"  # an answer's marks inside a resolved dialogue


class TranscriptError(Exception):
    pass


@dataclass
class Transcript:
    program: str
    name: str
    location: str
    typed: bool = False
    input: bytes = b""
    out: bytes = b""       # code page 866
    screen: str = ""       # the dialogue as a console shows it, answers echoed
    answers: list = field(default_factory=list)
    before: list = field(default_factory=list)  # output before each answer, and after the last
    stop_kind: str = ""
    stop_message: str = ""


ESCAPES = {"r": "\r", "n": "\n", "t": "\t", "s": " ", "\\": "\\", "[": "[", "]": "]", "{": "{", "}": "}"}


def resolve(value: str, texts: dict, where: str) -> str:
    out, i = [], 0
    while i < len(value):
        c = value[i]
        if c == "[":
            out.append(OPEN)
        elif c == "]":
            out.append(CLOSE)
        elif c == "{":
            end = value.find("}", i)
            if end < 0:
                raise TranscriptError(f"{where}: a {{ without its }}")
            name = value[i + 1:end]
            if name not in texts:
                raise TranscriptError(f"{where}: no text named '{name}'")
            out.append(texts[name])
            i = end
        elif c == "\\":
            i += 1
            if i == len(value):
                raise TranscriptError(f"{where}: a \\ at the end of the line")
            e = value[i]
            if e == "x":
                digits = value[i + 1:i + 3]
                if len(digits) != 2 or any(d not in "0123456789abcdefABCDEF" for d in digits):
                    raise TranscriptError(f"{where}: \\x without two hexadecimal digits")
                if int(digits, 16) in (1, 2):
                    raise TranscriptError(f"{where}: \\x01 and \\x02 are reserved")
                # A byte above ASCII stands for itself, not a character:
                # Python's surrogate escape carries it to the encoding.
                byte = int(digits, 16)
                out.append(chr(byte) if byte < 0x80 else chr(0xDC00 + byte))
                i += 2
            elif e in ESCAPES:
                out.append(ESCAPES[e])
            else:
                raise TranscriptError(f"{where}: an unknown escape \\{e}")
        else:
            out.append(c)
        i += 1
    return "".join(out)


def split_dialogue(dialogue: str, t: Transcript, enter: str, where: str) -> None:
    output, shown, at, typed_input = "", "", 0, ""
    while at < len(dialogue):
        open_at = dialogue.find(OPEN, at)
        text = dialogue[at:] if open_at < 0 else dialogue[at:open_at]
        if CLOSE in text:
            raise TranscriptError(f"{where}: a ] without its [")
        output += text
        shown += text
        if open_at < 0:
            break
        close_at = dialogue.find(CLOSE, open_at)
        if close_at < 0:
            raise TranscriptError(f"{where}: a [ without its ]")
        answer = dialogue[open_at + 1:close_at]
        if OPEN in answer:
            raise TranscriptError(f"{where}: a [ inside an answer")
        t.before.append(output)
        t.answers.append(answer)
        output = ""
        typed_input += answer + enter
        shown += answer + "\n"
        at = close_at + 1
    t.before.append(output)
    t.screen = shown
    t.input = typed_input.encode("utf-8", "surrogateescape")


def cp866(text: str):
    """The text's UTF-8 bytes in code page 866, or None when they are not
    UTF-8 or hold a character code page 866 lacks. A lead byte takes as
    many continuation bytes as it announces, whatever character they make."""
    data, out, at = text.encode("utf-8", "surrogateescape"), bytearray(), 0
    while at < len(data):
        lead = data[at]
        at += 1
        if lead < 0x80:
            out.append(lead)
            continue
        more = 3 if lead >= 0xF0 else 2 if lead >= 0xE0 else 1 if lead >= 0xC0 else -1
        if more < 0 or lead > 0xF4:
            return None
        c = lead & (0x3F >> more)
        for _ in range(more):
            if at == len(data) or data[at] & 0xC0 != 0x80:
                return None
            c = (c << 6) | (data[at] & 0x3F)
            at += 1
        try:
            byte = chr(c).encode("cp866")
        except (UnicodeEncodeError, ValueError):
            return None
        out += byte
    return bytes(out)


def to_cp866(text: str, where: str) -> bytes:
    out = cp866(text)
    if out is None:
        raise TranscriptError(f"{where}: output that code page 866 cannot hold")
    return out


def utf8(text: str) -> bytes:
    """A text's bytes, a surrogate-escaped byte as itself."""
    return text.encode("utf-8", "surrogateescape")


def parse(program: str, text: str, shared: str = "") -> list:
    texts, cases, enter = {}, [], "\n"
    state = {"open": False, "dialogue": "", "output": "", "has": set()}

    def finish():
        if not state["open"]:
            return
        state["open"] = False
        t = cases[-1]
        has = state["has"]
        if ("dialogue" in has) == bool(has & {"input", "output"}):
            raise TranscriptError(f"{t.location}: a case needs a dialogue, or an input and an output")
        if ("input" in has) != ("output" in has):
            raise TranscriptError(f"{t.location}: an input needs an output, and an output an input")
        if "dialogue" in has:
            t.typed = True
            split_dialogue(state["dialogue"], t, enter, t.location)
            t.out = to_cp866("".join(t.before), t.location)
        else:
            t.out = to_cp866(state["output"], t.location)
        state.update(dialogue="", output="", has=set())

    def read(source: str, file: str, only_texts: bool):
        nonlocal enter
        for number, line in enumerate(source.split("\n"), 1):
            where = f"{file}:{number}"
            if line.endswith("\r"):
                raise TranscriptError(f"{where}: a CR at the end of the line (write \\r)")
            if not line or line.startswith("#"):
                continue
            if line[-1] in " \t":
                raise TranscriptError(f"{where}: a blank at the end of the line (write \\s)")
            keyword, _, value = line.partition(" ")
            if keyword == "text":
                name, blank, rest = value.partition(" ")
                if not name or not blank:
                    raise TranscriptError(f"{where}: text NAME VALUE")
                texts[name] = resolve(rest, texts, where)
                continue
            if only_texts:
                raise TranscriptError(f"{where}: only texts belong here")
            if keyword == "enter":
                finish()
                enter = resolve(value, texts, where)
            elif keyword == "case":
                finish()
                if not value:
                    raise TranscriptError(f"{where}: a case without a name")
                if any(c.name == value for c in cases):
                    raise TranscriptError(f"{where}: a second case named '{value}'")
                cases.append(Transcript(program, value, where))
                state["open"] = True
            elif not state["open"]:
                raise TranscriptError(f"{where}: '{keyword}' outside a case")
            elif keyword == "dialogue":
                state["dialogue"] += resolve(value, texts, where)
                state["has"].add("dialogue")
            elif keyword in ("input", "output"):
                data = resolve(value, texts, where)
                if OPEN in data or CLOSE in data:
                    raise TranscriptError(f"{where}: [ ] belong in a dialogue")
                if keyword == "input":
                    cases[-1].input += data.encode("utf-8", "surrogateescape")
                else:
                    state["output"] += data
                state["has"].add(keyword)
            elif keyword == "stop":
                report = resolve(value, texts, where)
                kind, blank, message = report.partition(" ")
                if not blank:
                    raise TranscriptError(f"{where}: stop KIND MESSAGE")
                cases[-1].stop_kind, cases[-1].stop_message = kind, message
            else:
                raise TranscriptError(f"{where}: an unknown keyword '{keyword}'")

    read(shared, "_texts.txt", True)
    read(text, f"{program}.txt", False)
    finish()
    for name in sorted(texts, key=utf8):
        if cp866(texts[name]) is None:
            raise TranscriptError(f"{program}.txt: the text '{name}' cannot be held in code page 866")
    return cases


def read_text(path: str) -> str:
    try:
        with open(path, "rb") as f:
            return f.read().decode("utf-8", "surrogateescape")
    except OSError:
        raise TranscriptError(f"cannot read {path}") from None


def load(directory: str = HERE) -> list:
    shared_path = os.path.join(directory, "_texts.txt")
    shared = read_text(shared_path) if os.path.exists(shared_path) else ""
    files = sorted((file for file in os.listdir(directory)
                    if file.endswith(".txt") and file != ".txt" and not file.startswith("_")), key=utf8)
    if not files:
        raise TranscriptError(f"no transcripts in {directory}")
    cases = []
    for file in files:
        cases += parse(file[:-4], read_text(os.path.join(directory, file)), shared)
    return cases


def find(program: str, name: str, cases=None) -> Transcript:
    for t in cases if cases is not None else load():
        if t.program == program and t.name == name:
            return t
    raise KeyError(f"no transcript '{name}' of {program}")


DUMP_ESCAPES = {'"': '\\"', "\\": "\\\\", "\n": "\\n", "\r": "\\r", "\t": "\\t"}


def dump_string(text: str) -> str:
    """A text as a dump's JSON string: as it is, but for the quote, the
    backslash and the control characters."""
    out = []
    for c in text:
        if c in DUMP_ESCAPES:
            out.append(DUMP_ESCAPES[c])
        elif ord(c) < 0x20 or ord(c) == 0x7F:
            out.append(f"\\u{ord(c):04x}")
        else:
            out.append(c)
    return '"' + "".join(out) + '"'


def dump_line(t: Transcript) -> bytes:
    """A case's line in the dump: the fields in their order, input and out
    in hexadecimal."""
    def listed(items):
        return "[" + ",".join(dump_string(item) for item in items) + "]"
    line = (f'{{"program":{dump_string(t.program)},"name":{dump_string(t.name)},'
            f'"location":{dump_string(t.location)},"typed":{"true" if t.typed else "false"},'
            f'"input":"{t.input.hex()}","out":"{t.out.hex()}","screen":{dump_string(t.screen)},'
            f'"answers":{listed(t.answers)},"before":{listed(t.before)},'
            f'"stop_kind":{dump_string(t.stop_kind)},"stop_message":{dump_string(t.stop_message)}}}\n')
    return utf8(line)


def main(argv) -> int:
    if len(argv) in (2, 3) and argv[1] == "dump":
        try:
            cases = load(argv[2] if len(argv) == 3 else HERE)
        except TranscriptError as error:
            sys.stderr.buffer.write(utf8(f"{error}\n"))
            return 1
        sys.stdout.buffer.write(b"".join(dump_line(t) for t in cases))
        return 0
    if len(argv) == 2 and argv[1] == "cases":
        for t in load():
            print(f"{t.program}\t{t.name}")
        return 0
    if len(argv) == 4 and argv[1] in ("input", "output"):
        t = find(argv[2], argv[3])
        sys.stdout.buffer.write(t.input if argv[1] == "input" else t.out)
        return 0
    print(__doc__.strip().split("\n\n")[0], file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
