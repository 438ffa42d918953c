// How a program waits for its input on this browser, and so which build of
// its module the page loads:
//
// - 'jspi': JavaScript Promise Integration suspends the module while a read
//   waits (bin/NAME.wasm);
// - 'asyncify': without it, the module's Asyncify build unwinds its stack
//   and is rewound when the read has finished (bin/NAME.asyncify.wasm).

export function hasJspi() {
  return typeof WebAssembly.Suspending === 'function' && typeof WebAssembly.promising === 'function';
}

export function engineName() {
  return hasJspi() ? 'jspi' : 'asyncify';
}

// The address of a module's build for an engine, from the site's folder.
export function moduleUrl(name, engine) {
  return engine === 'jspi' ? `bin/${name}.wasm` : `bin/${name}.asyncify.wasm`;
}
