// The console on the page: what the program wrote and the lines it was
// handed, as text in a log, and the field for the line being typed right
// after it, in the same flow, so that both wrap at any width. The browser
// lays the text out, edits the field and lets a person select and copy.
//
// The programs end their lines with CR LF; the page's text ends them with
// LF alone, and a CR that ends no line has nothing to do in a flow of text.

// The stand-in for the byte 0x1A (Ctrl-Z) in the field: the field cannot
// show a control character, and the line it stands for is sent with 0x1A.
export const SUB_PICTURE = '\u241a';

export const fromField = (text) => text.replaceAll(SUB_PICTURE, '\x1a');

export class ConsoleView {
  // log: the element that holds the text; field: the <input> after it.
  constructor(log, field) {
    this.log = log;
    this.field = field;
    this.atLineStart = true; // whether the text so far ends a line (or is empty)
    this.sizes = typeof CSS === 'object' && CSS.supports?.('field-sizing', 'content');
    field.addEventListener('input', () => this.fit());
  }

  clear() {
    this.log.textContent = '';
    this.atLineStart = true;
    this.field.value = '';
    this.fit();
  }

  // Adds text of a kind: 'out' (the program's standard output and the
  // echoed lines) or 'err' (standard error).
  write(text, kind = 'out') {
    const flat = text.replaceAll('\r', '');
    if (flat === '') return;
    const last = this.log.lastChild;
    if (kind === 'out' && last?.nodeType === Node.TEXT_NODE) {
      last.appendData(flat);
    } else if (kind === 'out') {
      this.log.append(flat);
    } else if (last?.nodeType === Node.ELEMENT_NODE && last.className === kind) {
      last.append(flat);
    } else {
      const span = document.createElement('span');
      span.className = kind;
      span.textContent = flat;
      this.log.append(span);
    }
    this.atLineStart = flat.endsWith('\n');
  }

  // A line of the page's own after what the program wrote (how the run
  // ended), on a line of its own: the element to put its words in.
  note() {
    if (!this.atLineStart) this.write('\n');
    const span = document.createElement('span');
    span.className = 'note';
    this.log.append(span);
    return span;
  }

  // Where the browser cannot size a field to its text, the page does: the
  // field is one character wider than what it holds.
  fit() {
    if (this.sizes) return;
    const length = Math.max(this.field.value.length, this.field.placeholder.length);
    this.field.style.width = `${length + 1}ch`;
  }
}
