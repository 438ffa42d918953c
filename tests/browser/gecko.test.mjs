// The page in Gecko: Debian's Firefox ESR, headless, over WebDriver BiDi
// (puppeteer-core). Firefox has the promise integration, so the page takes
// it; a second Firefox with the integration switched off by its pref runs
// the typed cases on the Asyncify build. The checks are engines.mjs's.
import { GECKO_MISSING, describeEngine, launchGecko } from './engines.mjs';

describeEngine({
  name: 'gecko',
  skip: GECKO_MISSING,
  launch: launchGecko,
  engine: 'jspi',
  russian: { prefs: { 'intl.accept_languages': 'ru-RU, ru' } },
  also: [['with the promise integration switched off: the Asyncify build', { prefs: { 'javascript.options.wasm_js_promise_integration': false } }, 'asyncify']],
});
