// A console's cooked line editing between the keyboard and a program's
// standard input, as a terminal's line discipline does it:
//
// - typed characters are echoed and collect in the line being edited;
//   Backspace takes the last one back, Ctrl-U the whole line;
// - Enter (CR or LF) hands the line with LF to the program;
// - Ctrl-D on an empty line is end of input (a read of no bytes); on a
//   non-empty line it hands what is typed, without LF;
// - Ctrl-Z is the byte 0x1A in the line, shown as ^Z;
// - Ctrl-C interrupts the program;
// - escape sequences (arrow and function keys) are dropped.
//
// A read gets at most one line, and never more than it asks for: the rest
// stays for the next read. Text typed while the program is not reading (a
// pasted block of lines, keys pressed ahead) waits unseen and is echoed
// when a read takes it, so the screen shows each line after the prompt it
// answers, as if it were typed there.

const ESC = '\x1b';
const encoder = new TextEncoder();

export class Interrupted extends Error {
  constructor() {
    super('interrupted');
    this.name = 'Interrupted';
  }
}

// Columns a character takes on the screen: 2 for the wide East Asian
// ranges and most emoji, 0 for combining marks, else 1.
export function columns(ch) {
  const cp = ch.codePointAt(0);
  if (
    (cp >= 0x0300 && cp <= 0x036f) ||
    (cp >= 0x200b && cp <= 0x200f) ||
    (cp >= 0xfe00 && cp <= 0xfe0f)
  ) {
    return 0;
  }
  if (
    (cp >= 0x1100 && cp <= 0x115f) ||
    (cp >= 0x2e80 && cp <= 0x303e) ||
    (cp >= 0x3041 && cp <= 0x33ff) ||
    (cp >= 0x3400 && cp <= 0x4dbf) ||
    (cp >= 0x4e00 && cp <= 0x9fff) ||
    (cp >= 0xa000 && cp <= 0xa4cf) ||
    (cp >= 0xac00 && cp <= 0xd7a3) ||
    (cp >= 0xf900 && cp <= 0xfaff) ||
    (cp >= 0xfe30 && cp <= 0xfe4f) ||
    (cp >= 0xff00 && cp <= 0xff60) ||
    (cp >= 0xffe0 && cp <= 0xffe6) ||
    (cp >= 0x1f300 && cp <= 0x1f64f) ||
    (cp >= 0x1f900 && cp <= 0x1f9ff) ||
    (cp >= 0x20000 && cp <= 0x3fffd)
  ) {
    return 2;
  }
  return 1;
}

// How a character of the line is shown: control characters in caret
// notation (0x1A as ^Z), others as themselves.
function shown(ch) {
  const cp = ch.codePointAt(0);
  if (cp < 0x20) return `^${String.fromCharCode(cp + 0x40)}`;
  if (cp === 0x7f) return '^?';
  return ch;
}

function width(text) {
  let n = 0;
  for (const ch of text) n += columns(ch);
  return n;
}

export class LineDiscipline {
  // echo(text): shows text on the terminal.
  constructor(echo) {
    this.echo = echo;
    this.edit = []; // the line being edited, one shown form per character
    this.editText = []; // the same characters as typed
    this.editShown = false; // whether the edited line is on the screen
    this.queue = []; // handed lines: { bytes, offset, display, shown }, or { interrupt }
    this.waiter = null; // the pending read: { max, resolve, reject }
    this.lastWasCR = false;
  }

  // Whether the program waits for input now.
  get reading() {
    return this.waiter !== null;
  }

  // Keys or pasted text from the terminal.
  // The terminal hands each key's sequence whole, so an escape sequence
  // never spans two inputs: one cut short by the end of the input is the
  // Escape key itself, dropped like the rest.
  input(data) {
    const chars = Array.from(data);
    for (let i = 0; i < chars.length; i++) {
      const ch = chars[i];
      if (ch === ESC) {
        i = escapeEnd(chars, i);
        this.lastWasCR = false;
        continue;
      }
      // CR LF is one line end, whichever way it came.
      if (ch === '\n' && this.lastWasCR) {
        this.lastWasCR = false;
        continue;
      }
      this.lastWasCR = ch === '\r';
      this.key(ch);
    }
  }

  key(ch) {
    switch (ch) {
      case '\r':
      case '\n':
        this.hand(true);
        return;
      case '\x04':
        this.hand(false);
        return;
      case '\x7f':
      case '\b':
        this.erase(1);
        return;
      case '\x15':
        this.erase(this.edit.length);
        return;
      case '\x03':
        this.interrupt();
        return;
      default:
        break;
    }
    const cp = ch.codePointAt(0);
    // Of the other control characters only Ctrl-Z and Tab go into the line.
    if ((cp < 0x20 && ch !== '\x1a' && ch !== '\t') || (cp >= 0x80 && cp < 0xa0)) return;
    const form = shown(ch);
    this.edit.push(form);
    this.editText.push(ch);
    if (this.editShown) this.echo(form);
  }

  erase(count) {
    let text = '';
    for (let k = 0; k < count && this.edit.length; k++) {
      const w = width(this.edit.pop());
      this.editText.pop();
      text += '\b'.repeat(w) + ' '.repeat(w) + '\b'.repeat(w);
    }
    if (this.editShown && text) this.echo(text);
  }

  // Ends the edited line: with LF (Enter), or without (Ctrl-D). Ctrl-D on
  // an empty line hands end of input.
  hand(withLineEnd) {
    const text = this.editText.join('');
    const item =
      !withLineEnd && text === ''
        ? { bytes: new Uint8Array(0), offset: 0, display: '', shown: true }
        : {
            bytes: encoder.encode(withLineEnd ? `${text}\n` : text),
            offset: 0,
            display: this.edit.join('') + (withLineEnd ? '\r\n' : ''),
            shown: this.editShown,
          };
    if (this.editShown && withLineEnd) this.echo('\r\n');
    this.edit = [];
    this.editText = [];
    this.editShown = false;
    this.queue.push(item);
    this.deliver();
  }

  // Ctrl-C: shown as ^C, drops what waits, and fails the pending read (or
  // the next one) so the run ends.
  interrupt() {
    this.echo('^C\r\n');
    this.edit = [];
    this.editText = [];
    this.editShown = false;
    this.queue = [{ interrupt: true }];
    this.deliver();
  }

  // A promise of at most max bytes: part or all of the next handed line, or
  // none at end of input. One read at a time.
  read(max) {
    if (this.waiter) return Promise.reject(new Error('a read is already waiting'));
    return new Promise((resolve, reject) => {
      this.waiter = { max, resolve, reject };
      this.deliver();
      if (this.waiter && !this.editShown) {
        // Nothing handed yet: what is typed so far appears after the prompt.
        this.editShown = true;
        if (this.edit.length) this.echo(this.edit.join(''));
      }
    });
  }

  // Fails a pending read: the run it belongs to is being given up.
  cancel(error) {
    const waiter = this.waiter;
    this.waiter = null;
    if (waiter) waiter.reject(error);
  }

  deliver() {
    if (!this.waiter || !this.queue.length) return;
    const waiter = this.waiter;
    const item = this.queue[0];
    this.waiter = null;
    if (item.interrupt) {
      this.queue.shift();
      waiter.reject(new Interrupted());
      return;
    }
    if (!item.shown) {
      if (item.display) this.echo(item.display);
      item.shown = true;
    }
    const end = Math.min(item.bytes.length, item.offset + waiter.max);
    const bytes = item.bytes.slice(item.offset, end);
    item.offset = end;
    if (item.offset >= item.bytes.length) this.queue.shift();
    waiter.resolve(bytes);
  }
}

// The index of the last character of the escape sequence that starts at i
// (the last index of the input if it ends inside it). CSI (ESC [) and SS3
// (ESC O) sequences end at a character from @ to ~; ESC and one other
// character is a sequence of two.
function escapeEnd(chars, i) {
  if (i + 1 >= chars.length) return i;
  const kind = chars[i + 1];
  if (kind !== '[' && kind !== 'O') return i + 1;
  for (let j = i + 2; j < chars.length; j++) {
    const c = chars[j].codePointAt(0);
    if (c >= 0x40 && c <= 0x7e) return j;
  }
  return chars.length - 1;
}
