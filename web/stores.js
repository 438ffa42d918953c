// What typeshow stores for its answers to x (real), y (extended) and
// z (comp), as the bytes each variable holds, from the layer's own code
// built for the page (bin/stores.wasm, from stores/): the answer's word is
// taken and converted as the program takes and converts it, then stored
// as the program stores it. Nothing here converts a number.
//
//   const stored = await loadStores(compile);
//   stored('real', '1.5')   -> { bytes: Uint8Array [00 00 00 00 00 00 F8 3F] }
//   stored('comp', 'abc')   -> { invalid: true }
//   stored('comp', '1e6000') -> { fault: 'Exception EInvalidOp in module typeshow.wasm at 00000000.\r\n...' }
//
// compile(url) compiles the module (runner.js's compile, which falls back
// to the module's embed from disk). stored(type, line): type 'real',
// 'extended' or 'comp'; line one answer line as the program read it,
// without its line end, as text (encoded as UTF-8, the bytes the program
// read). The bytes are in memory order: real 8, extended 10, comp 8. A
// word that is not a number gives { invalid: true } (the program stops
// there with its report for invalid input); an arithmetic fault, { fault }
// with the report the program writes for it. A fault ends the module's
// instance, as it ends the program, and the next call takes a new one.
import { Errno, ProcessExit, WasiConsole } from './wasi.js';

const TYPES = { real: 0, extended: 1, comp: 2 };
const SIZES = { real: 8, extended: 10, comp: 8 };

export async function loadStores(compile, url = 'bin/stores.wasm') {
  const module = await compile(url);
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  let line = new Uint8Array(0); // the line of the call in hand
  let at = 0; // how much of it the module has read
  let report = []; // what the module wrote on standard error in that call

  // The imports of an instance, over a console of its own. argv[0] names
  // typeshow's module as the page runs it, so that a fault's report reads
  // as the program's.
  function ownConsole() {
    const wasi = new WasiConsole({
      args: ['typeshow.wasm'],
      read: async () => new Uint8Array(0),
      write: (fd, bytes) => {
        if (fd === 2) report.push(decoder.decode(bytes, { stream: true }));
      },
    });
    const imports = wasi.imports(module, (fd, iovs, count, read) => Errno.BADF); // it reads no standard input
    imports.stores = {
      // The line's next piece, into the module's reader.
      read_line: (buffer, capacity) => {
        const piece = line.subarray(at, at + capacity);
        new Uint8Array(wasi.memory.buffer, buffer, piece.length).set(piece);
        at += piece.length;
        return piece.length;
      },
    };
    return { wasi, imports };
  }

  // A reactor: its _initialize runs once, before any other export.
  function started({ wasi }, instance) {
    wasi.attach(instance.exports.memory);
    instance.exports._initialize();
    return instance.exports;
  }

  const first = ownConsole();
  let exports = started(first, await WebAssembly.instantiate(module, first.imports));

  return function stored(type, text) {
    if (!(type in TYPES)) throw new TypeError(`stored: no type ${type}`);
    if (!exports) {
      const next = ownConsole();
      exports = started(next, new WebAssembly.Instance(module, next.imports));
    }
    line = encoder.encode(String(text));
    at = 0;
    report = [];
    let status;
    try {
      status = exports.stores_store(TYPES[type]);
    } catch (error) {
      if (!(error instanceof ProcessExit)) throw error;
      exports = null; // ended as the program ends: a new instance next time
      report.push(decoder.decode());
      return { fault: report.join('') };
    }
    if (status === 1) return { invalid: true };
    if (status !== 0) throw new Error(`stores.wasm: stores_store answered ${status}`);
    return { bytes: new Uint8Array(exports.memory.buffer, exports.stores_bytes(), SIZES[type]).slice() };
  };
}
