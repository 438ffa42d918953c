// The page in WebKit: WebKitGTK's MiniBrowser over WebDriver
// (WebKitWebDriver, driven by selenium-webdriver) on an Xvfb display of its
// own. WebKit has no promise integration, so the page takes the Asyncify
// build. WebKit takes the page's language from the C locale: the Russian
// check runs the driver in ru_RU.UTF-8. The checks are engines.mjs's.
import { WEBKIT_MISSING, describeEngine, launchWebKit } from './engines.mjs';

describeEngine({
  name: 'webkit',
  skip: WEBKIT_MISSING,
  launch: launchWebKit,
  engine: 'asyncify',
  russian: { locale: 'ru_RU.UTF-8' },
});
