#!/usr/bin/env python3
"""The transcript table (this folder's NAME.txt files; README.md gives the
format) for the checks written in Python and shell:

  transcripts.py input PROGRAM CASE     the case's standard input bytes
  transcripts.py output PROGRAM CASE    its standard output bytes
  transcripts.py cases                  PROGRAM<TAB>CASE, one case a line

As a module: load() gives every case; each knows its dialogue's steps.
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
        t.before.append(output)
        t.answers.append(answer)
        output = ""
        typed_input += answer + enter
        shown += answer + "\n"
        at = close_at + 1
    t.before.append(output)
    t.screen = shown
    t.input = typed_input.encode("utf-8", "surrogateescape")


def to_cp866(text: str, where: str) -> bytes:
    try:
        return text.encode("cp866")
    except UnicodeEncodeError:
        raise TranscriptError(f"{where}: output that code page 866 cannot hold") from None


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
    return cases


def load(directory: str = HERE) -> list:
    shared_path = os.path.join(directory, "_texts.txt")
    shared = open(shared_path, encoding="utf-8").read() if os.path.exists(shared_path) else ""
    cases = []
    for file in sorted(os.listdir(directory)):
        if file.endswith(".txt") and not file.startswith("_"):
            with open(os.path.join(directory, file), encoding="utf-8") as f:
                cases += parse(file[:-4], f.read(), shared)
    if not cases:
        raise TranscriptError(f"no transcripts in {directory}")
    return cases


def find(program: str, name: str, cases=None) -> Transcript:
    for t in cases if cases is not None else load():
        if t.program == program and t.name == name:
            return t
    raise KeyError(f"no transcript '{name}' of {program}")


def main(argv) -> int:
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
