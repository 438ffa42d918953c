// The compiled modules of the programs, each compiled once per visit. The
// first program's module is already on its way (boot.js fetches and
// compiles it before the page's script arrives) and is taken over once;
// where that failed, the module is loaded anew, as any other is, which also
// says what failed. A load that failed is tried anew the next time.
import { moduleUrl } from './engine.js';
import { compile } from './runner.js';

const compiled = new Map(); // module name -> promise of its compiled module
let early = window.consoleFirstModule ?? null;

export function compileProgram(name, engine) {
  if (!compiled.has(name)) {
    const url = moduleUrl(name, engine);
    const promise = early?.url === url ? early.module.catch(() => compile(url)) : compile(url);
    early = null;
    promise.catch(() => compiled.delete(name));
    compiled.set(name, promise);
  }
  return compiled.get(name);
}
