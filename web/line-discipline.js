// A console's cooked mode between the page's answer field and a program's
// standard input. The line being typed lives in the field alone, where the
// browser edits it (characters, Backspace, the caret, selection, an input
// method, a touch keyboard); the discipline takes whole lines from it:
//
// - enter(line): Enter hands the line with LF;
// - end(line): Ctrl-D hands the line without LF, or, on an empty line, end
//   of input (a read of no bytes);
// - interrupt(line): Ctrl-C interrupts the program;
// - paste(text): a pasted block hands each of its lines as Enter would and
//   gives back the text after its last line end, for the field.
//
// A line keeps the byte 0x1A (Ctrl-Z) and Tab; other control characters
// cannot stand in a line and are left out. A handed line is echoed: its
// text, control characters in caret notation (0x1A as ^Z), then CR LF when
// Enter ended it. A read gets at most one line, and never more than it asks
// for: the rest stays for the next read. Lines handed while the program is
// not reading (a pasted block, lines typed ahead) wait unseen and are
// echoed when a read takes them, so the console shows each line after the
// prompt it answers, as if it were typed there.

const encoder = new TextEncoder();

export class Interrupted extends Error {
  constructor() {
    super('interrupted');
    this.name = 'Interrupted';
  }
}

// How a line's characters are shown: control characters in caret notation
// (0x1A as ^Z, Tab as ^I), others as themselves.
export function shown(text) {
  return text.replace(/[\x00-\x1f\x7f]/g, (ch) => (ch === '\x7f' ? '^?' : `^${String.fromCharCode(ch.charCodeAt(0) + 0x40)}`));
}

// The line without the characters that cannot stand in it: the C0 and C1
// controls and DEL, but Ctrl-Z and Tab.
export function lineText(text) {
  return text.replace(/[\x00-\x08\x0a-\x19\x1b-\x1f\x7f-\x9f]/g, '');
}

export class LineDiscipline {
  // echo(text): adds text to the console.
  constructor(echo) {
    this.echo = echo;
    this.queue = []; // handed lines: { bytes, offset, display, shown }, or { interrupt }
    this.waiter = null; // the pending read: { max, resolve, reject }
  }

  // Whether handed lines wait for reads.
  get holdsLines() {
    return this.queue.length > 0;
  }

  enter(line) {
    this.hand(lineText(line), true);
  }

  end(line) {
    this.hand(lineText(line), false);
  }

  // Hands each line of a pasted text that a line end closes (LF, CR LF or
  // CR), as Enter would; returns the rest, after the last line end.
  paste(text) {
    const lines = text.split(/\r\n|\r|\n/);
    const rest = lines.pop();
    for (const line of lines) this.enter(line);
    return rest;
  }

  hand(text, withLineEnd) {
    const item =
      !withLineEnd && text === ''
        ? { bytes: new Uint8Array(0), offset: 0, display: '', shown: false }
        : {
            bytes: encoder.encode(withLineEnd ? `${text}\n` : text),
            offset: 0,
            display: shown(text) + (withLineEnd ? '\r\n' : ''),
            shown: false,
          };
    this.queue.push(item);
    this.deliver();
  }

  // Ctrl-C: the line so far and ^C are echoed, what waits is dropped, and
  // the pending read (or the next one) fails so the run ends.
  interrupt(line) {
    this.echo(`${shown(lineText(line))}^C\r\n`);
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
    // A view, not a copy: a long line is handed in many reads, and each
    // read's bytes are copied into the module's memory at once.
    const bytes = item.bytes.subarray(item.offset, end);
    item.offset = end;
    if (item.offset >= item.bytes.length) this.queue.shift();
    waiter.resolve(bytes);
  }
}
