// A module's bytes from its embed: the classic script bin/NAME.wasm.js
// (made by scripts/build-site --embed) that the page loads where it cannot
// fetch, as from disk (file://). The script holds the module in base64 and
// hands it over with one call:
//
//   globalThis.consoleModuleArrived('bin/NAME.wasm', 'AGFzbQEAAAA...');
//
// The first argument is the module's path from the site's folder (the
// page's folder), so that the page can tell which of the modules it waits
// for has arrived.

const loading = new Map(); // the module's absolute URL -> { promise, resolve, reject }

function absolute(url) {
  return new URL(url, document.baseURI).href;
}

export function decodeBase64(text) {
  if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(text);
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// An embed's call. A module no load waits for is dropped.
function arrived(name, base64) {
  const load = loading.get(absolute(String(name)));
  if (!load) return;
  try {
    load.resolve(decodeBase64(base64));
  } catch (error) {
    load.reject(new Error(`${name}: its embed holds no valid base64 (${error.message})`));
  }
}

// Resolves with the bytes of the module at url (bin/NAME.wasm) that the
// script url + '.js' delivers; rejects when the script cannot be loaded or
// delivers nothing for url. Loads of one module at the same time share
// one script.
export function loadEmbedded(url) {
  const key = absolute(url);
  if (loading.has(key)) return loading.get(key).promise;
  globalThis.consoleModuleArrived = arrived;
  const script = `${url}.js`;
  const element = document.createElement('script');
  const load = {};
  load.promise = new Promise((resolve, reject) => {
    const settle = (then) => (value) => {
      if (loading.get(key) !== load) return;
      loading.delete(key);
      element.remove();
      then(value);
    };
    load.resolve = settle(resolve);
    load.reject = settle(reject);
  });
  loading.set(key, load);
  element.src = script;
  element.async = true;
  element.onerror = () => {
    const error = new Error(`${url}: its embed ${script} could not be loaded`);
    error.file = script;
    error.missing = true;
    load.reject(error);
  };
  // A classic script runs before its load event: by then the module has
  // arrived, unless the script was not this module's embed.
  element.onload = () => load.reject(new Error(`${url}: ${script} delivered no module`));
  document.head.append(element);
  return load.promise;
}
