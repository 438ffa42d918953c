// What the page does before it is drawn, inlined into index.html's head by
// scripts/build-site (bundled into one classic script), ahead of the
// stylesheet, which an inline script would wait for:
//
// - fetches and compiles the chosen program's module while the page's
//   script (app.js) arrives, rather than after it; app.js takes the result
//   over (window.consoleFirstModule), and on any failure loads the module
//   anew its own way, which also says what failed. The request goes first:
//   the module is the last thing the first prompt waits for;
// - shows the page in its language, so the first paint is in it;
// - has the fonts of the page's first view found while the page waits for
//   its stylesheet, script and module (fonts.js), once the parser has
//   read the rest of the page;
// - defines what the page's script tag calls when that script fails to
//   load: a sentence in place of the console.
import { engineName, moduleUrl } from './engine.js';
import { warmFonts } from './fonts.js';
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

const lang = startingLanguage();
show(lang);
document.title = TITLES[lang];

setTimeout(warmFonts, 0);

window.consoleScriptFailed = () => {
  const showFailure = () => {
    const session = document.getElementById('session');
    session.hidden = false;
    session.dataset.state = 'failed';
    document.getElementById('console').hidden = true;
    document.getElementById('unavailable-script').hidden = false;
  };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', showFailure);
  else showFailure();
};
