// Runs a WASI command module whose fd_read waits for the person at the
// page. The module cannot wait by itself, so one of two engines (engine.js)
// suspends it:
//
// - JSPI: fd_read is imported as WebAssembly.Suspending and _start is
//   called through WebAssembly.promising; the engine suspends the module's
//   stack while the read's promise is pending.
// - Asyncify: NAME.asyncify.wasm, made by wasm-opt's asyncify pass for
//   fd_read, saves its call stack into a save area in its memory when
//   fd_read starts an unwind, and rebuilds it when _start is called again in
//   rewind mode; fd_read then returns the result of the read that finished.
//   The module reserves the area itself, in its own data, and names it by
//   two exports (asyncify_save_area, asyncify_save_area_size).
//
import { loadEmbedded } from './embedded.js';
import { ProcessExit } from './wasi.js';

// Why a module could not be had: `file` is the file that failed (the module,
// or its embed from disk), `missing` says the site has no such file (a 404,
// or an embed that does not load from disk), as opposed to a network that
// failed or bytes that are no module.
export class LoadError extends Error {
  constructor(message, { file, missing = false }) {
    super(message);
    this.name = 'LoadError';
    this.file = file;
    this.missing = missing;
  }
}

// Compiles the module at url. Over http(s) it is fetched, and compiled
// while the bytes arrive where the server names the type (any static host
// works, whatever type it sends). From disk (file://), where the page can
// fetch nothing, or when the fetch itself fails (no network), the module
// comes from its embed, the classic script url + '.js' (web/embedded.js).
export async function compile(url) {
  if (globalThis.location?.protocol === 'file:') return compileBytes(url, await loadEmbedded(url));
  let response;
  try {
    response = await fetch(url);
  } catch (error) {
    if (!(error instanceof TypeError) || typeof document === 'undefined') throw error;
    let bytes;
    try {
      bytes = await loadEmbedded(url);
    } catch (embedError) {
      throw new LoadError(`${url} could not be fetched (${error.message}) nor loaded from its embed (${embedError.message})`, {
        file: url,
      });
    }
    return compileBytes(url, bytes);
  }
  if (!response.ok) {
    throw new LoadError(`${url}: ${response.status} ${response.statusText}`, { file: url, missing: response.status === 404 });
  }
  const type = response.headers.get('content-type') || '';
  if (typeof WebAssembly.compileStreaming === 'function' && type.startsWith('application/wasm')) {
    return WebAssembly.compileStreaming(response);
  }
  return compileBytes(url, await response.arrayBuffer());
}

async function compileBytes(url, bytes) {
  try {
    return await WebAssembly.compile(bytes);
  } catch (error) {
    throw new LoadError(`${url}: not a WebAssembly module this browser can compile (${error.message})`, { file: url });
  }
}

// The exit status: proc_exit's code, or 0 when _start returns.
function exitStatus(error) {
  if (error instanceof ProcessExit) return error.code;
  throw error;
}

// Runs the module to its end and resolves with its exit status; rejects
// with what ended it otherwise (a trap, a cancelled read).
export async function run(module, wasi, engine) {
  return engine === 'jspi' ? runJspi(module, wasi) : runAsyncify(module, wasi);
}

async function runJspi(module, wasi) {
  const fdRead = new WebAssembly.Suspending((fd, iovs, count, read) => wasi.readAsync(fd, iovs, count, read));
  const instance = await WebAssembly.instantiate(module, wasi.imports(module, fdRead));
  wasi.attach(instance.exports.memory);
  const start = WebAssembly.promising(instance.exports._start);
  try {
    await start();
    return 0;
  } catch (error) {
    return exitStatus(error);
  }
}

// asyncify_get_state's answers.
const NORMAL = 0;
const UNWINDING = 1;
const REWINDING = 2;

// The save area starts with two 32-bit words: where the saved stack goes
// on, and where it must end.
const HEADER = 8;

// The module's save area: { start, end }. Memory the runner added would be
// the module's allocator's (it takes everything up to the memory's size at
// its first call), so a module without an area of its own cannot wait.
function saveArea(x) {
  if (typeof x.asyncify_save_area !== 'function' || typeof x.asyncify_save_area_size !== 'function') {
    throw new Error(
      'the module reserves no Asyncify save area (exports asyncify_save_area and ' +
        'asyncify_save_area_size), so it cannot wait for input',
    );
  }
  const start = x.asyncify_save_area() >>> 0;
  const end = start + (x.asyncify_save_area_size() >>> 0);
  if (end - start <= HEADER || end > x.memory.buffer.byteLength) {
    throw new Error(`the module's Asyncify save area ${start}..${end} does not fit its memory`);
  }
  return { start, end };
}

async function runAsyncify(module, wasi) {
  let x = null; // the instance's exports
  let area = null; // the save area, looked up at the first read
  let pending = null; // the read the module waits for
  let result = 0; // its errno, handed back when the stack is rebuilt

  const fdRead = (fd, iovs, count, read) => {
    if (x.asyncify_get_state() === REWINDING) {
      x.asyncify_stop_rewind();
      return result;
    }
    area ??= saveArea(x);
    pending = wasi.readAsync(fd, iovs, count, read);
    const v = new DataView(x.memory.buffer);
    v.setUint32(area.start, area.start + HEADER, true);
    v.setUint32(area.start + 4, area.end, true);
    x.asyncify_start_unwind(area.start);
    return 0; // not seen: the module unwinds
  };

  const instance = await WebAssembly.instantiate(module, wasi.imports(module, fdRead));
  x = instance.exports;
  if (typeof x.asyncify_start_unwind !== 'function') {
    throw new Error('the module has no asyncify exports: not an Asyncify build');
  }
  wasi.attach(x.memory);

  try {
    x._start();
    while (x.asyncify_get_state() === UNWINDING) {
      x.asyncify_stop_unwind();
      result = await pending;
      pending = null;
      x.asyncify_start_rewind(area.start);
      x._start();
    }
    if (x.asyncify_get_state() !== NORMAL) throw new Error('asyncify: the module stopped mid-rewind');
    return 0;
  } catch (error) {
    return exitStatus(error);
  }
}
