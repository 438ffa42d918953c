// The site offline: registers its service worker (sw.js, made by
// scripts/build-site --worker), which keeps every file of the site in a
// cache of its own, so that the page and all its programs open again
// without a network, and the browser can install the page as an app.
//
// Only over http(s): from disk (file://) there is no service worker, and
// the page reads the programs from their embeds instead.

// Resolves with the registration, or null where there is none; never
// throws nor rejects, so that the page may call it and go on.
export function registerOffline() {
  try {
    const protocol = globalThis.location?.protocol;
    if ((protocol !== 'http:' && protocol !== 'https:') || !globalThis.navigator?.serviceWorker) {
      return Promise.resolve(null);
    }
    return navigator.serviceWorker.register('sw.js', { scope: './' }).catch(() => null);
  } catch {
    return Promise.resolve(null);
  }
}
