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

export const toField = (line) => line.replaceAll('\x1a', SUB_PICTURE);
export const fromField = (text) => text.replaceAll(SUB_PICTURE, '\x1a');

export class ConsoleView {
  // log: the element that holds the text; field: the <input> after it.
  constructor(log, field) {
    this.log = log;
    this.field = field;
    this.tail = ''; // the text after the last line end: the prompt, when one waits
    this.sizes = typeof CSS === 'object' && CSS.supports?.('field-sizing', 'content');
    field.addEventListener('input', () => this.fit());
  }

  clear() {
    this.log.textContent = '';
    this.tail = '';
    this.setLine('');
  }

  // Whether the text so far ends a line (or is empty): a read there waits
  // for a bare Enter, not an answer to a prompt.
  get atLineStart() {
    return this.tail === '';
  }

  // Adds text of a kind: 'out' (the program's standard output and the
  // echoed lines), 'err' (standard error), 'note' (the page's own line on
  // how the run ended).
  write(text, kind = 'out') {
    const flat = text.replaceAll('\r', '');
    if (flat === '') return;
    const last = this.log.lastChild;
    if (kind === 'out') {
      if (last && last.nodeType === Node.TEXT_NODE) last.appendData(flat);
      else this.log.append(flat);
    } else if (last && last.nodeType === Node.ELEMENT_NODE && last.className === kind) {
      last.append(flat);
    } else {
      const span = document.createElement('span');
      span.className = kind;
      span.textContent = flat;
      this.log.append(span);
    }
    const end = flat.lastIndexOf('\n');
    this.tail = end < 0 ? this.tail + flat : flat.slice(end + 1);
  }

  // The field shows a line (as the discipline holds it), the caret at its end.
  setLine(line) {
    this.field.value = toField(line);
    this.fit();
  }

  // Where the browser cannot size a field to its text, the page does: the
  // field is one character wider than what it holds.
  fit() {
    if (this.sizes) return;
    const length = Math.max(this.field.value.length, this.field.placeholder.length);
    this.field.style.width = `${length + 1}ch`;
  }
}
