// What the page does before it is drawn, written into index.html's head by
// scripts/build-site (bundled into one classic script), ahead of the
// page's style:
//
// - fetches and compiles the chosen program's module while the rest of
//   the page is read and its script (app.js, written in at the end of the
//   body) runs, rather than after it; app.js takes the result over
//   (window.consoleFirstModule), and on any failure loads the module anew
//   its own way, which also says what failed. The request goes first: the
//   module is the last thing the first prompt waits for;
// - then holds a program's page back until it shows the program's first
//   screen (first-screen.js);
// - shows the page in its language, so the first paint is in it.
import { engineName, moduleUrl } from './engine.js';
import { holdFirstScreen } from './first-screen.js';
import { TITLES, show, startingLanguage } from './language.js';
import { moduleInQuery } from './module-name.js';

const chosen = moduleInQuery(location.search);
const wasm = typeof WebAssembly === 'object' ? WebAssembly : null;
if (chosen && /^https?:$/.test(location.protocol) && wasm?.compileStreaming && window.fetch) {
  const url = moduleUrl(chosen, engineName());
  const module = fetch(url, { priority: 'high' }).then((response) => {
    if (!response.ok) throw new Error(String(response.status));
    if ((response.headers.get('content-type') || '').startsWith('application/wasm')) return wasm.compileStreaming(response);
    return response.arrayBuffer().then((bytes) => wasm.compile(bytes));
  });
  module.catch(() => {});
  window.consoleFirstModule = { url, module };
}
if (chosen) holdFirstScreen();

const lang = startingLanguage();
show(lang);
document.title = TITLES[lang];
