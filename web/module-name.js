// The names of the modules the page runs: bin/NAME.wasm for a NAME of
// letters, digits, '-' and '_' (the programs of the picker, or any other
// module put beside them, as the benchmarks' empty module and the tests'
// probe are).

export function isModuleName(name) {
  return typeof name === 'string' && /^[A-Za-z0-9_-]{1,64}$/.test(name);
}

// The module a page address names (?program=NAME), or null.
export function moduleInQuery(search) {
  const name = new URLSearchParams(search).get('program');
  return isModuleName(name) ? name : null;
}
