// The page: a picker of the programs and a console that runs the chosen
// one (index.html?program=NAME opens it directly). Each run is a fresh
// instance of the compiled module; when it ends its exit status shows, its
// picture is drawn, and it can be run again.
import { ConsoleView } from './console-view.js';
import { engineName } from './engine.js';
import { attachKeys } from './field-keys.js';
import { boundHold, showFirstScreen, whenFirstScreenShown } from './first-screen.js';
import { choose, language } from './language.js';
import { moduleInQuery } from './module-name.js';
import { compileProgram } from './modules.js';
import { registerOffline } from './offline.js';
import { Picker } from './picker.js';
import { PictureView, loadFacts, loadPictures } from './picture-view.js';
import { Cancelled, ProgramRun } from './run.js';
import { answersInQuery, linkTo } from './run-link.js';
import { say, sayAgain } from './wording.js';

const byId = (id) => document.getElementById(id);
const ui = {
  session: byId('session'),
  title: byId('program-title'),
  line: byId('program-line'),
  status: byId('status'),
  again: byId('run-again'),
  engine: byId('engine'),
  console: byId('console'),
  log: byId('log'),
  // The answer field, out of its template, goes into the console when a
  // program first runs (showField). A text field in the page when it has
  // been read (DOMContentLoaded) has the browser look the page over for
  // forms to fill in, milliseconds spent before the first prompt; one
  // added later is looked at later.
  field: document.importNode(byId('answer-field').content.firstElementChild, true),
  report: byId('report'),
  unavailable: byId('unavailable'),
  share: byId('share'),
  link: byId('run-link'),
  copy: byId('copy-link'),
  shareSaid: byId('share-said'),
};

const hasWebAssembly = typeof WebAssembly === 'object' && typeof WebAssembly.compile === 'function';
const engine = hasWebAssembly ? engineName() : null;
const picker = new Picker(byId('picker'));
const view = new ConsoleView(ui.log, ui.field);
const picture = new PictureView(byId('picture'), ui.session);

let session = null; // the run in progress or the last one (a ProgramRun)

// The first program starts downloading and compiling at once.
const first = moduleInQuery(window.location.search);
if (first && hasWebAssembly) compileProgram(first, engine).catch(() => {});

function setStatus(state, wording) {
  ui.session.dataset.state = state;
  say(ui.status, 'text', wording);
}

// Marks the moment the screen shows what the program wrote so far: the
// first thing at the next frame after the text went into the page, ahead
// of that frame's other work (the caret put in the field, the console
// scrolled into view, the page's layout), as a static page's mark comes
// ahead of its frame's. The benchmarks read the mark; the tests read
// data-state. Once the frame showing the first prompt is drawn (a task
// queued in a frame's callback runs after it), the page loads what it
// leaves until then, so that none of it delays the prompt. A page held
// back until its first screen is drawn now.
function markShown(state, own) {
  requestAnimationFrame(() => {
    if (session !== own) return;
    if (!performance.getEntriesByName('console-ready').length) {
      performance.mark('console-ready');
      setTimeout(afterFirstPrompt, 0);
    }
    ui.session.dataset.state = state;
  });
  showFirstScreen();
}

function afterFirstPrompt() {
  watchField();
  const later = window.requestIdleCallback ?? ((task) => setTimeout(task, 200));
  later(() => registerOffline());
  loadPictures().catch(() => {});
  loadFacts();
}

// The field takes keys only while a program runs.
function showField(on) {
  if (on && !ui.field.isConnected) {
    byId('answer-field').replaceWith(ui.field);
    // Said anew: the words of an element out of the page are not kept.
    say(ui.field, 'aria-label', (w) => w.field);
  }
  ui.field.hidden = !on;
  ui.field.disabled = !on;
  if (!on) {
    say(ui.field, 'placeholder', null);
    say(ui.field, 'aria-label', (w) => w.field);
    delete ui.session.dataset.wait;
  }
  view.fit();
}

// A person's view of the console on a phone: the console in view when a
// program starts, unless its top is already on the screen's upper half.
function bringIntoView() {
  const top = ui.session.getBoundingClientRect().top;
  if (top < 0 || top > window.innerHeight / 2) ui.session.scrollIntoView({ block: 'start' });
}

// In place of the console: one sentence on why the program cannot run.
// Run again stays for a cause that another try may mend.
function unavailable(own, wording, { again = true } = {}) {
  if (session !== own) return;
  showFirstScreen();
  ui.console.hidden = true;
  say(ui.unavailable, 'text', wording);
  ui.unavailable.hidden = false;
  setStatus('failed', null);
  ui.again.hidden = !again;
  ui.again.disabled = !again;
}

// Why a module could not be had, in words: a name the site has no module
// of, a file missing from the site, or another cause (a network that
// failed, bytes that are no module), which another try may mend.
function notLoaded(own, error) {
  const name = own.name;
  if (error.missing && !picker.has(name)) {
    ui.title.hidden = true;
    say(ui.line, 'text', null);
    say(document.querySelector('title'), 'text', (w) => w.title);
    unavailable(own, (w) => w.unknownProgram(name, picker.names), { again: false });
  } else if (error.missing) {
    unavailable(own, (w) => w.missingFile(name, error.file), { again: false });
  } else {
    unavailable(own, (w) => w.notLoaded(name, error.message));
  }
}

// How a run ended, in the status and in the note after its dialogue.
function ending(result) {
  const cause = (w) => (result.trap !== undefined ? w.trap(result.trap) : result.cause);
  if (result.state === 'exited') return { status: (w) => w.exited(result.status), note: (w) => w.exitedLine(result.status) };
  if (result.state === 'stopped') return { status: (w) => w.stopped, note: (w) => w.stoppedLine };
  return { status: (w) => w.failed(cause(w)), note: (w) => w.failedLine(cause(w)) };
}

// start(name, { scroll, replay }): replay, the lines a link to a run asks
// to type again (run-link.js).
async function start(name, { scroll = false, replay = [] } = {}) {
  session?.cancel();
  const own = new ProgramRun(
    name,
    {
      echo: (text) => current() && view.write(text),
      write: (text, kind) => current() && view.write(text, kind),
      wait: (waiting) => current() && waitFor(own, waiting),
    },
    replay,
  );
  session = own;
  const current = () => session === own;

  picker.mark(name);
  ui.session.hidden = false;
  ui.title.hidden = false;
  ui.title.textContent = name;
  say(ui.line, 'text', () => picker.line(name, language()));
  say(document.querySelector('title'), 'text', (w) => w.programTitle(name));
  ui.again.hidden = false;
  ui.again.disabled = true;
  ui.console.hidden = false;
  ui.unavailable.hidden = true;
  say(ui.report, 'text', null);
  ui.share.hidden = true;
  say(ui.shareSaid, 'text', null);
  picture.clear();
  view.clear();
  showField(false);
  setStatus('loading', (w) => w.loading);
  if (scroll) whenFirstScreenShown(() => requestAnimationFrame(bringIntoView));

  if (!hasWebAssembly) {
    unavailable(own, (w) => w.noWebAssembly, { again: false });
    return;
  }
  let module;
  try {
    module = await compileProgram(name, engine);
  } catch (error) {
    notLoaded(own, error);
    return;
  }
  if (!current()) return;

  setStatus('running', (w) => w.running);
  showField(true);
  // The caret goes into the field at the next frame (focusing lays the
  // page out, which need not happen before the prompt is written), or at
  // the program's first wait where that comes first: a key typed as soon
  // as the prompt shows goes into the field, not to what was focused.
  whenFirstScreenShown(() => {
    caretFor = own;
    requestAnimationFrame(() => placeCaret(own));
  });
  let result;
  try {
    result = await own.run(module, engine);
  } catch (error) {
    if (error instanceof Cancelled || !current()) return;
    throw error;
  }
  if (!current()) return;
  const focused = document.activeElement === ui.field;
  showField(false);
  const { status, note } = ending(result);
  say(view.note(), 'text', (w) => `${note(w)}\n`);
  setStatus(result.state, status);
  // Screen readers hear the failure report at once, not only as the log grows.
  const report = own.report.replaceAll('\r', '').trim();
  if (report) say(ui.report, 'text', (w) => `${w.report} ${report}`);
  ui.again.disabled = false;
  offerLink(own);
  if (focused || document.activeElement === document.body || !document.activeElement) ui.again.focus();
  markShown(result.state, own);
  picture.draw({ program: name, input: own.input, output: own.output, report: own.report }, current);
}

// Puts the caret in the field once for a run that is due it (caretFor),
// while that run is the one shown and the field takes keys.
let caretFor = null;
function placeCaret(own) {
  if (caretFor !== own) return;
  caretFor = null;
  if (session === own && !ui.field.hidden) ui.field.focus({ preventScroll: true });
}

// A new wait of the program's: the status, the field's label (with the
// prompt it answers) and its placeholder say which. A wait that goes on
// (the program reads again after an empty line) comes here no more, so a
// long line read in many pieces costs no layout per piece.
function waitFor(own, { kind, prompt }) {
  placeCaret(own);
  const pause = kind === 'pause';
  setStatus('running', (w) => (pause ? w.pause : w.answer));
  ui.session.dataset.wait = kind;
  say(ui.field, 'placeholder', (w) => (pause ? w.pauseHint : ''));
  say(ui.field, 'aria-label', (w) => (pause ? w.pauseHint : w.fieldAt(prompt.trim())));
  view.fit();
  if (document.activeElement === ui.field) ui.field.scrollIntoView({ block: 'nearest' });
  markShown('reading', own);
}

// After a run, a link that opens the same program with the same answers:
// what it read before its closing pause (all it read when it never got
// there), as text in the address.
function offerLink(own) {
  const answers = own.beforePause ?? own.input;
  const href = linkTo(own.name, answers, window.location.href);
  ui.share.hidden = false;
  ui.link.hidden = ui.copy.hidden = href === null;
  if (href === null) {
    say(ui.shareSaid, 'text', (w) => w.linkTooLong(answers.length));
    return;
  }
  ui.link.href = href;
}

ui.copy.addEventListener('click', async () => {
  try {
    await navigator.clipboard.writeText(ui.link.href);
    say(ui.shareSaid, 'text', (w) => w.linkCopied);
  } catch {
    say(ui.shareSaid, 'text', (w) => w.linkNotCopied);
  }
});

function show(name, options) {
  if (name) {
    start(name, options);
    return;
  }
  session?.cancel();
  session = null;
  picker.mark(null);
  ui.session.hidden = true;
  setStatus('', null);
  say(document.querySelector('title'), 'text', (w) => w.title);
}

attachKeys(ui.field, view, () => (ui.field.hidden ? null : (session?.discipline ?? null)));

// A click in the console that selects nothing puts the caret in the field.
ui.console.addEventListener('click', () => {
  if (!ui.field.hidden && String(window.getSelection()) === '') ui.field.focus();
});

// The field stays in view when the page is laid out anew (a window made
// narrower, a phone turned): where it was in view, it is brought back.
// Watched from the first prompt on (afterFirstPrompt): an observer costs
// work at every frame, the first one's too.
let fieldInView = false;
function watchField() {
  if (typeof IntersectionObserver !== 'function') return;
  new IntersectionObserver(([entry]) => {
    fieldInView = entry.isIntersecting;
  }).observe(ui.field);
}
window.addEventListener('resize', () => {
  if (!fieldInView || ui.field.hidden) return;
  requestAnimationFrame(() => ui.field.scrollIntoView({ block: 'nearest' }));
});

// Picking the program shown while it runs only brings it into view; else
// the program starts (again).
picker.onPick((name) => {
  if (session?.name === name && session.waiting) bringIntoView();
  else show(name, { scroll: true });
});

ui.again.addEventListener('click', () => {
  if (session) start(session.name);
});

document.querySelectorAll('[data-choose]').forEach((button) => {
  button.addEventListener('click', () => {
    choose(button.dataset.choose);
    drawLanguage();
  });
});

function drawLanguage() {
  const lang = language();
  document.querySelectorAll('[data-choose]').forEach((button) => {
    button.setAttribute('aria-pressed', String(button.dataset.choose === lang));
  });
  sayAgain();
}

// The address names the program shown, and a link to a run its answers.
const fromAddress = (options = {}) => {
  const { search } = window.location;
  show(moduleInQuery(search), { ...options, replay: answersInQuery(search) });
};
window.addEventListener('popstate', () => fromAddress());

boundHold();
document.documentElement.dataset.engine = engine ?? 'none';
say(ui.log, 'aria-label', (w) => w.log);
say(ui.field, 'aria-label', (w) => w.field);
if (engine) say(ui.engine, 'text', (w) => (engine === 'jspi' ? w.engineJspi : w.engineAsyncify));
drawLanguage();
fromAddress({ scroll: true });
