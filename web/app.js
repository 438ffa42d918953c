// The page: a picker of the programs and a terminal that runs the chosen
// one (index.html?program=NAME opens it directly). Each run is a fresh
// instance of the compiled module; when it ends its exit status shows and
// it can be run again.

import { isModuleName, programLine } from './programs.js';
import { WasiTerminal } from './wasi.js';
import { LineDiscipline, Interrupted } from './line-discipline.js';
import { compile, run, engineName, moduleUrl } from './runner.js';

const engine = engineName();
const compiled = new Map(); // module name -> promise of its compiled module

function compileProgram(name) {
  if (!compiled.has(name)) {
    const promise = compile(moduleUrl(`bin/${name}`, engine));
    promise.catch(() => compiled.delete(name)); // a failed load is tried anew
    compiled.set(name, promise);
  }
  return compiled.get(name);
}

function programFromUrl() {
  const name = new URLSearchParams(window.location.search).get('program');
  return isModuleName(name) ? name : null;
}

// The chosen program starts downloading and compiling while the terminal's
// code loads (index.html preloads it).
const first = programFromUrl();
if (first) compileProgram(first).catch(() => {});

const { Terminal } = await import('./vendor/xterm/xterm.mjs');

const ui = {
  picker: document.getElementById('picker'),
  session: document.getElementById('session'),
  title: document.getElementById('program-title'),
  line: document.getElementById('program-line'),
  status: document.getElementById('status'),
  again: document.getElementById('run-again'),
  engine: document.getElementById('engine'),
};

ui.engine.textContent =
  engine === 'jspi'
    ? 'Blocking reads: JavaScript Promise Integration.'
    : 'Blocking reads: the Asyncify build (this browser has no JavaScript Promise Integration).';
document.documentElement.dataset.engine = engine;

// Standard error in bold red, so the failure report stands out.
const STDERR_ON = '\x1b[1;31m';
const STDERR_OFF = '\x1b[0m';
// Backspace at the start of a wrapped row goes back to the row above.
const REVERSE_WRAPAROUND = '\x1b[?45h';
// The cursor shows while a program runs, and goes when it ends.
const SHOW_CURSOR = '\x1b[?25h';
const HIDE_CURSOR = '\x1b[?25l';

const term = new Terminal({
  cols: 80,
  rows: 24,
  scrollback: 1000,
  cursorBlink: true,
  screenReaderMode: true,
  fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace',
  fontSize: 15,
  theme: { background: '#1e1e1e', foreground: '#d4d4d4' },
});
term.open(document.getElementById('terminal'));

let session = null; // the run in progress

// Ctrl-V pastes, and Ctrl-C copies when text is selected, as elsewhere in
// the browser: xterm.js leaves these keys to the browser when this returns
// false (otherwise they would send ^V and ^C). Ctrl-C with nothing selected
// stops the program.
term.attachCustomKeyEventHandler((event) => {
  if (event.type !== 'keydown' || !event.ctrlKey || event.altKey || event.metaKey) return true;
  const key = event.key.toLowerCase();
  if (key === 'v') return false;
  if (key === 'c' && term.hasSelection()) return false;
  return true;
});

term.onData((data) => {
  if (session) session.discipline.input(data);
});

// In screen reader mode xterm.js leaves text inserted without a key press
// (an emoji picker, some on-screen keyboards, dictation) to the screen
// reader and sends nothing; the page hands it to the program itself. Text
// that follows a key press is xterm.js's own, sent from the key.
let keyPressed = false;
term.textarea.addEventListener('keydown', () => {
  keyPressed = true;
});
term.textarea.addEventListener('keyup', () => {
  keyPressed = false;
});
term.textarea.addEventListener('input', (event) => {
  const fromKey = keyPressed;
  keyPressed = false;
  if (fromKey || event.isComposing || event.inputType !== 'insertText' || !event.data) return;
  if (session) session.discipline.input(event.data);
});

class Cancelled extends Error {}

// Marks the moment the screen shows what the program wrote so far: after
// the terminal has taken the text, at the next frame. The benchmarks read
// the mark; the tests read data-state.
function markShown(state, own) {
  term.write('', () => {
    requestAnimationFrame(() => {
      if (session !== own) return;
      if (!performance.getEntriesByName('console-ready').length) performance.mark('console-ready');
      ui.session.dataset.state = state;
    });
  });
}

function setState(state, text) {
  ui.session.dataset.state = state;
  ui.status.textContent = text;
}

async function start(name) {
  if (session) session.discipline.cancel(new Cancelled());
  const own = {
    name,
    discipline: new LineDiscipline((text) => term.write(text)),
  };
  session = own;
  const current = () => session === own;

  ui.picker.querySelectorAll('a[data-program]').forEach((a) => {
    if (a.dataset.program === name) a.setAttribute('aria-current', 'page');
    else a.removeAttribute('aria-current');
  });
  ui.session.hidden = false;
  ui.title.textContent = name;
  ui.line.textContent = programLine(ui.picker, name);
  document.title = `${name} — console number exercises`;
  ui.again.disabled = true;
  term.reset(); // leaves the cursor as the last run left it: hidden
  term.write(`${REVERSE_WRAPAROUND}${SHOW_CURSOR}`);
  setState('loading', 'Loading…');

  const decoders = { 1: new TextDecoder(), 2: new TextDecoder() };
  const write = (fd, bytes) => {
    if (!current()) return;
    const text = decoders[fd].decode(bytes, { stream: true });
    term.write(fd === 2 ? `${STDERR_ON}${text}${STDERR_OFF}` : text);
  };
  const read = (max) => {
    if (current()) {
      setState('running', 'Running: waiting for input');
      markShown('reading', own);
    }
    return own.discipline.read(max);
  };
  const wasi = new WasiTerminal({ args: [`${name}.wasm`], read, write });

  let ending;
  try {
    const module = await compileProgram(name);
    if (!current()) return;
    setState('running', 'Running');
    term.focus();
    const status = await run(module, wasi, engine);
    ending = { state: 'exited', text: `Exit status ${status}`, line: `[exit status ${status}]` };
  } catch (error) {
    if (error instanceof Cancelled || !current()) return;
    if (error instanceof Interrupted) {
      ending = { state: 'stopped', text: 'Stopped by Ctrl-C', line: '[stopped by Ctrl-C]' };
    } else {
      // A trap in the module, or a module that could not be loaded.
      const cause = error instanceof WebAssembly.RuntimeError ? `trap: ${error.message}` : error.message;
      ending = { state: 'failed', text: `Stopped: ${cause}`, line: `[stopped: ${cause}]` };
    }
  }
  if (!current()) return;
  // What is left of a character cut short shows as U+FFFD.
  const rest1 = decoders[1].decode();
  const rest2 = decoders[2].decode();
  if (rest1) term.write(rest1);
  if (rest2) term.write(`${STDERR_ON}${rest2}${STDERR_OFF}`);
  term.write('', () => {
    if (!current()) return;
    const newline = term.buffer.active.cursorX > 0 ? '\r\n' : '';
    term.write(`${newline}\x1b[2m${ending.line}\x1b[0m\r\n${HIDE_CURSOR}`);
    setState(ending.state, ending.text);
    ui.again.disabled = false;
    markShown(ending.state, own);
  });
}

function show(name) {
  if (name) {
    start(name);
  } else {
    if (session) session.discipline.cancel(new Cancelled());
    session = null;
    ui.session.hidden = true;
    document.title = 'Console number exercises';
  }
}

ui.picker.addEventListener('click', (event) => {
  const link = event.target.closest('a[data-program]');
  if (!link || event.button !== 0 || event.ctrlKey || event.metaKey || event.shiftKey) return;
  event.preventDefault();
  history.pushState(null, '', link.href);
  show(link.dataset.program);
});

ui.again.addEventListener('click', () => {
  if (session) start(session.name);
});

window.addEventListener('popstate', () => show(programFromUrl()));

show(first);
