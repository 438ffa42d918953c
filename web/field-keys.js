// The keys of the answer field. The browser edits the line in the field;
// the page adds what a console's keys do: Enter hands the line, Ctrl-D ends
// input or hands the line without LF, Ctrl-Z puts 0x1A at the caret, Ctrl-U
// takes the line back, Ctrl-C stops the program (or copies, with text
// selected); a pasted block of lines is handed line by line. Tab is left to
// the browser: it leaves the console. On a touch screen a row of keys
// stands in for those a touch keyboard lacks (touch-keys.js).
import { SUB_PICTURE, fromField } from './console-view.js';
import { attachTouchKeys } from './touch-keys.js';

// discipline(): the line discipline of the run that reads, or null.
export function attachKeys(field, view, discipline) {
  const take = () => {
    const line = fromField(field.value);
    field.value = '';
    view.fit();
    return line;
  };

  field.addEventListener('keydown', (event) => {
    const d = discipline();
    if (!d || field.disabled || event.isComposing || event.keyCode === 229) return;
    const only = (ctrl) => event.ctrlKey === ctrl && !event.altKey && !event.metaKey;
    if (event.key === 'Enter' && only(false) && !event.shiftKey) {
      event.preventDefault();
      d.enter(take());
      return;
    }
    if (!only(true)) return;
    const key = event.key.toLowerCase();
    if (key === 'c') {
      const selected = field.selectionStart !== field.selectionEnd || String(window.getSelection()) !== '';
      if (selected) return; // the browser copies
      event.preventDefault();
      d.interrupt(take());
    } else if (key === 'd') {
      event.preventDefault();
      d.end(take());
    } else if (key === 'u') {
      event.preventDefault();
      take();
    } else if (key === 'z') {
      event.preventDefault();
      field.setRangeText(SUB_PICTURE, field.selectionStart, field.selectionEnd, 'end');
      view.fit();
    }
  });

  // The row of keys for a touch screen, where the page has one (in the
  // session, whose data-wait names each new wait).
  const row = document.getElementById('touch-keys');
  if (row) attachTouchKeys(row, field, row.closest('#session'), discipline, take);

  // A pasted block of lines: the line before the caret and the pasted text
  // up to its first line end is the first line handed; the text after the
  // last line end stays in the field, before what followed the caret. A
  // paste of one line is the browser's own.
  field.addEventListener('paste', (event) => {
    const d = discipline();
    const text = event.clipboardData?.getData('text/plain') ?? '';
    if (!d || field.disabled || !/[\r\n]/.test(text)) return;
    event.preventDefault();
    const { value, selectionStart, selectionEnd } = field;
    const rest = d.paste(fromField(value.slice(0, selectionStart)) + text).replaceAll('\x1a', SUB_PICTURE);
    field.value = rest + value.slice(selectionEnd);
    field.setSelectionRange(rest.length, rest.length);
    view.fit();
  });
}
