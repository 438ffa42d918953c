// On a program's page (index.html?program=NAME) the page is drawn once it
// shows the program's first screen: its first prompt, how its run ended,
// or why it cannot run. Drawn before, it is drawn twice, first saying
// "Loading…" and again a moment later with the prompt, and on a machine
// of few cores that first drawing (the whole page laid out and painted)
// is work done while the module it waits for arrives and compiles, which
// it delays. The hold is bounded: at HOLD_MS after the navigation began
// the page is drawn whatever it shows, so a module slow to arrive (a slow
// network) shows "Loading…" as before. The picker alone is never held.
//
// The head's script holds the page and sets the bound; the page's script,
// a bundle of its own, sets the same bound again (the head's alone would
// not run the page's tasks) and draws the page at its first screen. Held,
// the page is laid out but hidden, and a hidden element takes no focus:
// the focus waits for the page to be drawn (whenFirstScreenShown).
export const HOLD_MS = 300;

const HOLDING = 'holding'; // <html data-holding>, which style.css hides the page by
const waiting = [];

const held = () => HOLDING in document.documentElement.dataset;

export function holdFirstScreen() {
  document.documentElement.dataset[HOLDING] = '';
  boundHold();
}

// Draws the page at HOLD_MS at the latest.
export function boundHold() {
  if (held()) setTimeout(showFirstScreen, Math.max(0, HOLD_MS - performance.now()));
}

export function showFirstScreen() {
  delete document.documentElement.dataset[HOLDING];
  for (const task of waiting.splice(0)) task();
}

// Runs task now if the page is drawn, else once it is.
export function whenFirstScreenShown(task) {
  if (held()) waiting.push(task);
  else task();
}
