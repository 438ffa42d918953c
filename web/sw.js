// The site's service worker (registered by offline.js): it keeps the whole
// site in one cache and answers the page's requests from it, so the page
// and every program open without a network.
//
// scripts/build-site --worker writes the two constants below into the
// site's copy: VERSION, a hash of all the site's other files, and FILES,
// their paths. A new build thus gives a new sw.js, which the browser takes
// as an update: the new worker fills a cache of its own, takes over at
// once and deletes the caches of older builds.

const VERSION = 'unbuilt';
const FILES = [];

// Caches of this site (the folder the worker serves) only: another site on
// the same host keeps its own.
const PREFIX = `console-exercises ${self.registration.scope} `;
const CACHE = PREFIX + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(
    (async () => {
      const cache = await caches.open(CACHE);
      // From the server, past the browser's HTTP cache: the files of this
      // very build.
      await cache.addAll(FILES.map((file) => new Request(file, { cache: 'reload' })));
      await self.skipWaiting();
    })(),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    (async () => {
      for (const name of await caches.keys()) {
        if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
      }
      await self.clients.claim();
    })(),
  );
});

// The page itself, whatever its query (index.html?program=NAME) or however
// it is named (the folder, or index.html).
function isPage(url) {
  const scope = self.registration.scope;
  return url.href.split(/[?#]/)[0] === scope || url.href.split(/[?#]/)[0] === `${scope}index.html`;
}

self.addEventListener('fetch', (event) => {
  const { request } = event;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  event.respondWith(
    (async () => {
      const cache = await caches.open(CACHE);
      const cached =
        request.mode === 'navigate' && isPage(url)
          ? await cache.match('index.html')
          : await cache.match(request, { ignoreSearch: true });
      return cached || fetch(request);
    })(),
  );
});
