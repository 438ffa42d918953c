// The page: a picker of the programs and a console that runs the chosen
// one (index.html?program=NAME opens it directly). Each run is a fresh
// instance of the compiled module; when it ends its exit status shows and
// it can be run again.

import { isModuleName, programLine } from './programs.js';
import { WasiTerminal } from './wasi.js';
import { LineDiscipline, Interrupted } from './line-discipline.js';
import { compile, run, engineName, moduleUrl } from './runner.js';
import { ConsoleView, fromField, SUB_PICTURE } from './console-view.js';
import { choose, language, words } from './words.js';
import { registerOffline } from './offline.js';

const ui = {
  picker: document.getElementById('picker'),
  session: document.getElementById('session'),
  title: document.getElementById('program-title'),
  line: document.getElementById('program-line'),
  status: document.getElementById('status'),
  again: document.getElementById('run-again'),
  engine: document.getElementById('engine'),
  console: document.getElementById('console'),
  log: document.getElementById('log'),
  field: document.getElementById('answer'),
  report: document.getElementById('report'),
  unavailable: document.getElementById('unavailable'),
  picture: document.getElementById('picture'),
};

const hasWebAssembly = typeof WebAssembly === 'object' && typeof WebAssembly.compile === 'function';
const engine = hasWebAssembly ? engineName() : null;
const compiled = new Map(); // module name -> promise of its compiled module

// The first program's module, already on its way (index.html's head
// fetches and compiles it before this script arrives); used once. Where
// that failed, the module is loaded anew, as any other is.
let early = window.consoleFirstModule ?? null;

function compileProgram(name) {
  if (!compiled.has(name)) {
    const url = moduleUrl(`bin/${name}`, engine);
    const promise = early?.url === url ? early.module.catch(() => compile(url)) : compile(url);
    early = null;
    promise.catch(() => compiled.delete(name)); // a failed load is tried anew
    compiled.set(name, promise);
  }
  return compiled.get(name);
}

function programFromUrl() {
  const name = new URLSearchParams(window.location.search).get('program');
  return isModuleName(name) ? name : null;
}

// The chosen program starts downloading and compiling at once.
const first = programFromUrl();
if (first && hasWebAssembly) compileProgram(first).catch(() => {});

const view = new ConsoleView(ui.log, ui.field);
let session = null; // the run in progress, or the last one
let statusWords = null; // the status as [word, ...arguments], drawn anew in another language

class Cancelled extends Error {}

// The page's words that depend on the language, drawn anew when it changes.
function drawWords() {
  const w = words();
  const lang = language();
  ui.engine.textContent = engine === 'jspi' ? w.engineJspi : engine ? w.engineAsyncify : '';
  ui.log.setAttribute('aria-label', w.log);
  ui.field.setAttribute('aria-label', w.field);
  document.title = session ? w.programTitle(session.name) : w.title;
  if (session) ui.line.textContent = programLine(ui.picker, session.name, lang);
  if (statusWords) {
    const [word, ...args] = statusWords;
    const entry = w[word];
    ui.status.textContent = typeof entry === 'function' ? entry(...args) : entry;
  }
  document.querySelectorAll('[data-choose]').forEach((button) => {
    button.setAttribute('aria-pressed', String(button.dataset.choose === lang));
  });
}

function setState(state, ...status) {
  ui.session.dataset.state = state;
  statusWords = status.length ? status : null;
  if (!statusWords) ui.status.textContent = '';
  drawWords();
}

// Marks the moment the screen shows what the program wrote so far: at the
// next frame after the text went into the page. The benchmarks read the
// mark; the tests read data-state. The first prompt shown also starts the
// offline copy of the site, so that it never delays the prompt.
function markShown(state, own) {
  requestAnimationFrame(() => {
    if (session !== own) return;
    if (!performance.getEntriesByName('console-ready').length) {
      performance.mark('console-ready');
      afterFirstPrompt();
    }
    ui.session.dataset.state = state;
  });
}

function afterFirstPrompt() {
  const later = window.requestIdleCallback ?? ((task) => setTimeout(task, 200));
  later(() => registerOffline());
  loadPictures().catch(() => {});
}

// The pictures' script (pictures.js, a classic script that defines
// consolePictures), loaded once, after the first prompt: it never counts
// in what the page loads before it.
let pictures = null;
function loadPictures() {
  pictures ??= new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = 'pictures.js';
    script.async = true;
    script.onload = () => (window.consolePictures ? resolve(window.consolePictures) : reject(new Error('pictures.js defined nothing')));
    script.onerror = () => {
      pictures = null; // tried again after the next run
      reject(new Error('pictures.js could not be loaded'));
    };
    document.head.append(script);
  });
  return pictures;
}

// The picture of a run that has ended, beside the console (below it on a
// narrow screen); none for a run with nothing to draw.
async function drawPicture(own) {
  let drawn = null;
  try {
    const { picture } = await loadPictures();
    drawn = picture({ program: own.name, input: own.input, output: own.output, report: own.report }, language());
  } catch {
    drawn = null; // no picture is no worse than before
  }
  if (session !== own) return;
  ui.picture.innerHTML = drawn ? drawn.svg : '';
  ui.picture.hidden = !drawn;
  ui.session.dataset.picture = drawn ? 'shown' : 'none';
}

// The field takes keys only while a program runs.
function showField(on) {
  ui.field.hidden = !on;
  ui.field.disabled = !on;
  if (!on) ui.field.placeholder = '';
}

// A person's view of the console on a phone: the console in view when a
// program starts, unless its top is already on the screen's upper half.
// Asked at the next frame, when the page is laid out anyway: asking at once
// would lay it out an extra time before the first prompt.
function bringIntoView() {
  const top = ui.session.getBoundingClientRect().top;
  if (top < 0 || top > window.innerHeight / 2) ui.session.scrollIntoView({ block: 'start' });
}

// In place of the console: one sentence on why the program cannot run.
function unavailable(own, sentence) {
  if (session !== own) return;
  ui.console.hidden = true;
  ui.unavailable.textContent = sentence;
  ui.unavailable.hidden = false;
  setState('failed');
  ui.again.disabled = false;
}

async function start(name, { scroll = false } = {}) {
  if (session?.discipline) session.discipline.cancel(new Cancelled());
  // input: what the program read; output, report: what it wrote on
  // standard output and standard error; all as text, for its picture.
  const own = { name, discipline: null, input: '', output: '', report: '' };
  session = own;
  const current = () => session === own;
  const w = words;

  ui.picker.querySelectorAll('a[data-program]').forEach((a) => {
    if (a.dataset.program === name) a.setAttribute('aria-current', 'page');
    else a.removeAttribute('aria-current');
  });
  ui.session.hidden = false;
  ui.title.textContent = name;
  ui.again.disabled = true;
  ui.console.hidden = false;
  ui.unavailable.hidden = true;
  ui.report.textContent = '';
  ui.picture.hidden = true;
  ui.picture.textContent = '';
  delete ui.session.dataset.picture;
  view.clear();
  showField(false);
  setState('loading', 'loading');
  if (scroll) requestAnimationFrame(bringIntoView);

  if (!hasWebAssembly) {
    unavailable(own, w().noWebAssembly);
    return;
  }

  own.discipline = new LineDiscipline(
    (text) => current() && view.write(text),
    (line) => current() && view.setLine(line),
  );
  const decoders = { 1: new TextDecoder(), 2: new TextDecoder() };
  const write = (fd, bytes) => {
    if (!current()) return;
    const text = decoders[fd].decode(bytes, { stream: true });
    view.write(text, fd === 2 ? 'err' : 'out');
    if (fd === 2) own.report += text;
    else own.output += text;
  };
  const readDecoder = new TextDecoder();
  const read = (max) => {
    if (current()) {
      const pause = view.atLineStart;
      setState('running', pause ? 'pause' : 'answer');
      ui.field.placeholder = pause ? w().pauseHint : '';
      ui.field.setAttribute('aria-label', pause ? w().pauseHint : `${w().field}: ${view.tail.trim()}`);
      view.fit();
      if (document.activeElement === ui.field) ui.field.scrollIntoView({ block: 'nearest' });
      markShown('reading', own);
    }
    return own.discipline.read(max).then((bytes) => {
      own.input += readDecoder.decode(bytes, { stream: true });
      return bytes;
    });
  };
  const wasi = new WasiTerminal({ args: [`${name}.wasm`], read, write });

  let module;
  try {
    module = await compileProgram(name);
  } catch (error) {
    unavailable(own, w().notLoaded(name, error.message));
    return;
  }
  if (!current()) return;

  let ending;
  try {
    setState('running', 'running');
    showField(true);
    // The caret goes into the field at the next frame: focusing lays the
    // page out, which need not happen before the prompt is written.
    requestAnimationFrame(() => {
      if (current() && !ui.field.hidden) ui.field.focus({ preventScroll: true });
    });
    const status = await run(module, wasi, engine);
    ending = { state: 'exited', status: ['exited', status], line: w().exitedLine(status) };
  } catch (error) {
    if (error instanceof Cancelled || !current()) return;
    if (error instanceof Interrupted) {
      ending = { state: 'stopped', status: ['stopped'], line: w().stoppedLine };
    } else {
      // A trap in the module, or a module that could not be started.
      const cause = error instanceof WebAssembly.RuntimeError ? w().trap(error.message) : error.message;
      ending = { state: 'failed', status: ['failed', cause], line: w().failedLine(cause) };
    }
  }
  if (!current()) return;
  const focused = document.activeElement === ui.field;
  showField(false);
  // What is left of a character cut short shows as U+FFFD.
  const rest1 = decoders[1].decode();
  const rest2 = decoders[2].decode();
  if (rest1) {
    view.write(rest1);
    own.output += rest1;
  }
  if (rest2) {
    view.write(rest2, 'err');
    own.report += rest2;
  }
  view.write(`${view.atLineStart ? '' : '\n'}${ending.line}\n`, 'note');
  setState(ending.state, ...ending.status);
  // Screen readers hear the failure report at once, not only as the log grows.
  if (own.report.trim()) ui.report.textContent = `${w().report} ${own.report.replaceAll('\r', '').trim()}`;
  ui.again.disabled = false;
  if (focused || document.activeElement === document.body || !document.activeElement) ui.again.focus();
  markShown(ending.state, own);
  drawPicture(own);
}

function show(name, options) {
  if (name) {
    start(name, options);
  } else {
    if (session?.discipline) session.discipline.cancel(new Cancelled());
    session = null;
    ui.session.hidden = true;
    setState('');
  }
}

// Keys in the answer field. The browser edits the line; the page adds what
// a console's keys do: Enter hands the line, Ctrl-D ends input or hands the
// line without LF, Ctrl-Z puts 0x1A at the caret, Ctrl-U takes the line
// back, Ctrl-C stops the program (or copies, with text selected). Tab is
// left to the browser: it leaves the console.
ui.field.addEventListener('keydown', (event) => {
  const discipline = session?.discipline;
  if (!discipline || ui.field.disabled || event.isComposing || event.keyCode === 229) return;
  const only = (ctrl) => event.ctrlKey === ctrl && !event.altKey && !event.metaKey;
  if (event.key === 'Enter' && only(false) && !event.shiftKey) {
    event.preventDefault();
    discipline.edit(fromField(ui.field.value));
    discipline.input('\r');
    return;
  }
  if (!only(true)) return;
  const key = event.key.toLowerCase();
  if (key === 'c') {
    const selected = ui.field.selectionStart !== ui.field.selectionEnd || String(window.getSelection()) !== '';
    if (selected) return; // the browser copies
    event.preventDefault();
    discipline.edit(fromField(ui.field.value));
    discipline.input('\x03');
  } else if (key === 'd' || key === 'u') {
    event.preventDefault();
    discipline.edit(fromField(ui.field.value));
    discipline.input(key === 'd' ? '\x04' : '\x15');
  } else if (key === 'z') {
    event.preventDefault();
    ui.field.setRangeText(SUB_PICTURE, ui.field.selectionStart, ui.field.selectionEnd, 'end');
    discipline.edit(fromField(ui.field.value));
    view.fit();
  }
});

ui.field.addEventListener('input', () => {
  session?.discipline?.edit(fromField(ui.field.value));
});

// A pasted block of lines is handed line by line; the text after the last
// line end stays in the field, before what followed the caret. A paste of
// one line is the browser's own.
ui.field.addEventListener('paste', (event) => {
  const discipline = session?.discipline;
  const text = event.clipboardData?.getData('text/plain') ?? '';
  if (!discipline || !/[\r\n]/.test(text)) return;
  event.preventDefault();
  const { value, selectionStart, selectionEnd } = ui.field;
  const after = fromField(value.slice(selectionEnd));
  discipline.edit(fromField(value.slice(0, selectionStart)));
  discipline.input(text);
  const caret = discipline.line.length;
  discipline.edit(discipline.line + after);
  view.setLine(discipline.line);
  ui.field.setSelectionRange(caret, caret);
});

// A click in the console that selects nothing puts the caret in the field.
ui.console.addEventListener('click', () => {
  if (!ui.field.hidden && String(window.getSelection()) === '') ui.field.focus();
});

ui.picker.addEventListener('click', (event) => {
  const link = event.target.closest('a[data-program]');
  if (!link || event.button !== 0 || event.ctrlKey || event.metaKey || event.shiftKey) return;
  event.preventDefault();
  history.pushState(null, '', link.href);
  show(link.dataset.program, { scroll: true });
});

ui.again.addEventListener('click', () => {
  if (session) start(session.name);
});

document.querySelectorAll('[data-choose]').forEach((button) => {
  button.addEventListener('click', () => {
    choose(button.dataset.choose);
    drawWords();
  });
});

window.addEventListener('popstate', () => show(programFromUrl()));

document.documentElement.dataset.engine = engine ?? 'none';
drawWords();
show(first, { scroll: true });
