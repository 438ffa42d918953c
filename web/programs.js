// A name the page may load as bin/NAME.wasm: the five programs of the
// picker, or any other module put beside them (the benchmarks' empty
// module, the tests' probe).
export function isModuleName(name) {
  return typeof name === 'string' && /^[A-Za-z0-9_-]{1,64}$/.test(name);
}

// The picker's line on a program in a language ("tells whether a number
// is prime"), or '' for a module the picker does not list.
export function programLine(picker, name, lang) {
  const link = picker.querySelector(`a[data-program="${name}"]`);
  const line = link?.parentElement.querySelector(`.l[lang="${lang}"]`);
  return line ? line.textContent.replace(/^\s*—\s*/, '').trim() : '';
}
