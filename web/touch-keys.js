// The keys a touch keyboard lacks, in a row below the console while a
// program runs on a touch screen: end of input (Ctrl-D), the byte 0x1A
// (Ctrl-Z), stop (Ctrl-C), and the characters of a number that numeric
// keyboards put far away or lack (a minus, a point, an exponent e). While
// the program waits for an answer, the field asks for a numeric keyboard
// with a point; the "abc" key gives it the letter keyboard back for the
// rest of that answer, so that any text still reaches the program.
//
// The row follows the page's own state: it shows while the field does
// (the field's hidden attribute) on a screen whose pointer is coarse, and
// a new wait of the program's (the session's data-wait, set at each one)
// says whether an answer or the closing pause is awaited.
import { SUB_PICTURE } from './console-view.js';
import { say } from './wording.js';

export const COARSE = '(pointer: coarse)';

// The row's keys: what each does, its visible text and its name's word.
// 'type' keys put their text at the caret as typing would.
const KEYS = [
  { key: 'end', act: 'end', text: (w) => w.touchEndText, name: (w) => w.touchEnd },
  { key: 'sub', act: 'type', put: SUB_PICTURE, text: () => '0x1A', name: (w) => w.touchSub },
  { key: 'stop', act: 'stop', text: (w) => w.touchStopText, name: (w) => w.touchStop },
  { key: 'minus', act: 'type', put: '-', text: () => '−', name: (w) => w.touchMinus },
  { key: 'point', act: 'type', put: '.', text: () => '.', name: (w) => w.touchPoint },
  { key: 'exponent', act: 'type', put: 'e', text: () => 'e', name: (w) => w.touchExponent },
  { key: 'letters', act: 'letters', text: (w) => w.touchLettersText, name: (w) => w.touchLetters },
];

// row: the (empty) element to hold the keys; field: the answer's <input>;
// waits: the element whose data-wait names the wait ('answer', 'pause');
// discipline(): the line discipline of the run that reads, or null;
// take(): the field's line, taken out of it.
export function attachTouchKeys(row, field, waits, discipline, take) {
  const coarse = window.matchMedia(COARSE);
  let letters = false; // the letter keyboard asked for, for this answer
  let answering = false; // the program waits for an answer (not the pause)

  // The keys are made the first time the row is to show: a page that
  // never shows it (no touch screen) spends nothing on them before the
  // program's first prompt.
  const buttons = new Map();
  function build() {
    if (buttons.size) return;
    say(row, 'aria-label', (w) => w.touchRow);
    for (const k of KEYS) {
      const button = document.createElement('button');
      button.type = 'button';
      button.dataset.key = k.key;
      say(button, 'text', k.text);
      say(button, 'aria-label', k.name);
      // The focus stays in the field, and with it the touch keyboard.
      button.addEventListener('pointerdown', (event) => event.preventDefault());
      button.addEventListener('mousedown', (event) => event.preventDefault());
      button.addEventListener('click', () => press(k));
      buttons.set(k.key, button);
      row.append(button);
    }
  }

  // The keyboard the field asks for: numeric with a point at an answer on
  // a touch screen, unless the letters were asked for; else as it was.
  function keyboard() {
    const on = coarse.matches && !field.hidden;
    if (on) build();
    buttons.get('letters')?.setAttribute('aria-pressed', String(letters));
    if (on && (answering || letters)) field.setAttribute('inputmode', letters ? 'text' : 'decimal');
    else if (!on) field.removeAttribute('inputmode');
  }

  function show() {
    row.hidden = field.hidden || !coarse.matches;
    keyboard();
  }

  function press(k) {
    const d = discipline();
    if (!d || field.disabled) return;
    if (k.act === 'end') {
      d.end(take());
    } else if (k.act === 'stop') {
      d.interrupt(take());
    } else if (k.act === 'type') {
      field.setRangeText(k.put, field.selectionStart, field.selectionEnd, 'end');
      field.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertText', data: k.put }));
    } else if (k.act === 'letters') {
      letters = !letters;
      keyboard();
      // A touch keyboard takes a new inputmode when the field is focused anew.
      if (document.activeElement === field) field.blur();
    }
    if (!field.hidden && document.activeElement !== field) field.focus({ preventScroll: true });
  }

  // Each new wait: a new answer starts with the numeric keyboard; the
  // closing pause needs only Enter and leaves the field as it is.
  new MutationObserver(() => {
    const kind = waits.dataset.wait;
    answering = kind === 'answer';
    if (kind !== 'pause') letters = false;
    keyboard();
  }).observe(waits, { attributes: true, attributeFilter: ['data-wait'] });
  new MutationObserver(show).observe(field, { attributes: true, attributeFilter: ['hidden'] });
  coarse.addEventListener('change', show);
  show();
}
