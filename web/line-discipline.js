// A console's cooked line editing between the keyboard and a program's
// standard input, as a terminal's line discipline does it:
//
// - the line being edited is one string, as typed; the page shows it in a
//   text field, where the browser does the editing itself (characters,
//   Backspace, the caret, selection, an input method, a touch keyboard),
//   and tells the discipline each change with edit();
// - Enter (CR or LF) hands the line with LF to the program;
// - Ctrl-D on an empty line is end of input (a read of no bytes); on a
//   non-empty line it hands what is typed, without LF;
// - Ctrl-Z is the byte 0x1A in the line, shown as ^Z;
// - Ctrl-C interrupts the program;
// - Backspace and Ctrl-U in text that arrives whole (a paste) take back a
//   character and the line; escape sequences and other control characters
//   are dropped.
//
// A handed line is echoed: its text, in caret notation for control
// characters, then CR LF when Enter ended it. A read gets at most one line,
// and never more than it asks for: the rest stays for the next read. Lines
// handed while the program is not reading (a pasted block, keys pressed
// ahead) wait unseen and are echoed when a read takes them, so the console
// shows each line after the prompt it answers, as if it were typed there.

const ESC = '\x1b';
const SUB = '\x1a'; // Ctrl-Z
const TAB = '\t';
const encoder = new TextEncoder();

export class Interrupted extends Error {
  constructor() {
    super('interrupted');
    this.name = 'Interrupted';
  }
}

// How a character of a line is shown: control characters in caret
// notation (0x1A as ^Z), others as themselves.
export function shown(text) {
  return text.replace(/[\x00-\x1f\x7f]/g, (ch) => (ch === '\x7f' ? '^?' : `^${String.fromCharCode(ch.charCodeAt(0) + 0x40)}`));
}

// Whether a character may stand in a line: of the control characters only
// Ctrl-Z and Tab do (the C1 controls neither).
function kept(ch) {
  const cp = ch.codePointAt(0);
  if (ch === SUB || ch === TAB) return true;
  return !(cp < 0x20 || cp === 0x7f || (cp >= 0x80 && cp < 0xa0));
}

// The text without the last character a person sees as one (a letter and
// its combining marks, an emoji with its modifiers), as Backspace takes it.
// The segmenter is made at its first use: making one loads the engine's
// text data, which would delay the page's first prompt.
let graphemes;
function withoutLast(text) {
  if (text === '') return text;
  if (graphemes === undefined) {
    graphemes = typeof Intl.Segmenter === 'function' ? new Intl.Segmenter(undefined, { granularity: 'grapheme' }) : null;
  }
  if (graphemes) {
    let last = 0;
    for (const { index } of graphemes.segment(text)) last = index;
    return text.slice(0, last);
  }
  return Array.from(text).slice(0, -1).join('');
}

export class LineDiscipline {
  // echo(text): adds text to the console.
  // showLine(text): the line being edited changed other than by edit()
  //   (Ctrl-U, a paste, a line handed): the page shows text in its field.
  constructor(echo, showLine = () => {}) {
    this.echo = echo;
    this.showLine = showLine;
    this.line = ''; // the line being edited, as typed
    this.queue = []; // handed lines: { bytes, offset, display, shown }, or { interrupt }
    this.waiter = null; // the pending read: { max, resolve, reject }
    this.lastWasCR = false;
  }

  // Whether the program waits for input now.
  get reading() {
    return this.waiter !== null;
  }

  // The page's field now holds text: the line being edited, whatever the
  // browser did to it. Characters a line cannot hold are left out.
  edit(text) {
    this.line = Array.from(text).filter(kept).join('');
    this.lastWasCR = false;
  }

  // Keys or text that arrive whole (a paste), each character as a key.
  // An escape sequence never spans two inputs: one cut short by the end of
  // the input is the Escape key itself, dropped like the rest.
  input(data) {
    const before = this.line;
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
    if (this.line !== before) this.showLine(this.line);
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
        this.line = withoutLast(this.line);
        return;
      case '\x15':
        this.line = '';
        return;
      case '\x03':
        this.interrupt();
        return;
      default:
        if (kept(ch)) this.line += ch;
    }
  }

  // Ends the edited line: with LF (Enter), or without (Ctrl-D). Ctrl-D on
  // an empty line hands end of input.
  hand(withLineEnd) {
    const text = this.line;
    const item =
      !withLineEnd && text === ''
        ? { bytes: new Uint8Array(0), offset: 0, display: '', shown: false }
        : {
            bytes: encoder.encode(withLineEnd ? `${text}\n` : text),
            offset: 0,
            display: shown(text) + (withLineEnd ? '\r\n' : ''),
            shown: false,
          };
    this.line = '';
    this.queue.push(item);
    this.deliver();
  }

  // Ctrl-C: the line so far and ^C are echoed, what waits is dropped, and
  // the pending read (or the next one) fails so the run ends.
  interrupt() {
    this.echo(`${shown(this.line)}^C\r\n`);
    this.line = '';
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
