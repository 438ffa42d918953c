// The six WASI preview 1 imports the programs use, over the page's console:
// args_get, args_sizes_get, fd_filestat_get, fd_read, fd_write, proc_exit.
// Every other function a module imports gets a stub that answers ENOSYS, so
// a module importing more still instantiates.
//
// fds 0, 1 and 2 are the console: fd_filestat_get calls them character
// devices, which tells the programs to write UTF-8 and push out each prompt.
// There are no other descriptors.

export const WASI_MODULE = 'wasi_snapshot_preview1';

export const Errno = Object.freeze({
  SUCCESS: 0,
  BADF: 8,
  FAULT: 21,
  INVAL: 28,
  NOSYS: 52,
});

const FILETYPE_CHARACTER_DEVICE = 2;
const FILESTAT_SIZE = 64;
const FILESTAT_FILETYPE_OFFSET = 16;
const FILESTAT_NLINK_OFFSET = 24;

// Thrown by proc_exit to end the run; the runner catches it.
export class ProcessExit extends Error {
  constructor(code) {
    super(`exit status ${code}`);
    this.name = 'ProcessExit';
    this.code = code;
  }
}

// A pointer outside the memory answers EFAULT, as a system call would,
// instead of trapping in the glue.
function fault(error) {
  if (error instanceof RangeError) return Errno.FAULT;
  throw error;
}

// fn, answering EFAULT for a pointer outside the memory, as a function of
// exactly fn's parameters. Every import takes exactly the parameters of
// its WebAssembly signature: an engine calls such a function through a
// path it has ready, where one whose parameter count differs (a rest
// parameter counts none) needs glue compiled for it when the module is
// instantiated, milliseconds at the start of every run.
function guarded(fn) {
  if (fn.length === 2) {
    return (a, b) => {
      try {
        return fn(a, b);
      } catch (error) {
        return fault(error);
      }
    };
  }
  if (fn.length === 4) {
    return (a, b, c, d) => {
      try {
        return fn(a, b, c, d);
      } catch (error) {
        return fault(error);
      }
    };
  }
  throw new Error(`no guard for a function of ${fn.length} parameters`);
}

export class WasiConsole {
  // args: the argument strings (args[0] is the module's file name).
  // read(max): a promise of at most max bytes of standard input, none at its end.
  // write(fd, bytes): output on fd 1 or 2 (the bytes are a copy).
  constructor({ args, read, write }) {
    this.args = args.map((a) => new TextEncoder().encode(`${a}\0`));
    this.read = read;
    this.write = write;
    this.memory = null;
  }

  // The memory is known only after instantiation.
  attach(memory) {
    this.memory = memory;
  }

  // A fresh view each time: growing the memory replaces its buffer.
  view() {
    return new DataView(this.memory.buffer);
  }

  bytes(offset, length) {
    return new Uint8Array(this.memory.buffer, offset, length);
  }

  // The import object for a module. fdRead is the fd_read to import: the
  // asynchronous readAsync wrapped for the engine that runs the module.
  imports(module, fdRead) {
    const own = {
      args_get: guarded((argv, buf) => this.argsGet(argv, buf)),
      args_sizes_get: guarded((argc, size) => this.argsSizesGet(argc, size)),
      fd_filestat_get: guarded((fd, buf) => this.fdFilestatGet(fd, buf)),
      fd_read: fdRead,
      fd_write: guarded((fd, iovs, count, written) => this.fdWrite(fd, iovs, count, written)),
      proc_exit: (code) => {
        throw new ProcessExit(code >>> 0);
      },
    };
    const imports = { [WASI_MODULE]: { ...own } };
    for (const { module: from, name, kind } of WebAssembly.Module.imports(module)) {
      if (kind !== 'function') continue;
      imports[from] ??= {};
      if (from === WASI_MODULE && name in own) continue;
      imports[from][name] = () => Errno.NOSYS;
    }
    return imports;
  }

  argsSizesGet(argcPtr, sizePtr) {
    const v = this.view();
    v.setUint32(argcPtr, this.args.length, true);
    v.setUint32(sizePtr, this.args.reduce((n, a) => n + a.length, 0), true);
    return Errno.SUCCESS;
  }

  argsGet(argvPtr, bufPtr) {
    const v = this.view();
    let at = bufPtr;
    this.args.forEach((arg, i) => {
      v.setUint32(argvPtr + 4 * i, at, true);
      this.bytes(at, arg.length).set(arg);
      at += arg.length;
    });
    return Errno.SUCCESS;
  }

  fdFilestatGet(fd, bufPtr) {
    if (fd > 2) return Errno.BADF;
    this.bytes(bufPtr, FILESTAT_SIZE).fill(0);
    const v = this.view();
    v.setUint8(bufPtr + FILESTAT_FILETYPE_OFFSET, FILETYPE_CHARACTER_DEVICE);
    v.setBigUint64(bufPtr + FILESTAT_NLINK_OFFSET, 1n, true);
    return Errno.SUCCESS;
  }

  // The iovec list as [offset, length] pairs, checked against the memory.
  iovecs(iovsPtr, count) {
    const v = this.view();
    const list = [];
    for (let i = 0; i < count; i++) {
      const offset = v.getUint32(iovsPtr + 8 * i, true);
      const length = v.getUint32(iovsPtr + 8 * i + 4, true);
      if (offset + length > this.memory.buffer.byteLength) throw new RangeError('iovec');
      list.push([offset, length]);
    }
    return list;
  }

  fdWrite(fd, iovsPtr, count, writtenPtr) {
    if (fd !== 1 && fd !== 2) return Errno.BADF;
    const parts = this.iovecs(iovsPtr, count);
    const total = parts.reduce((n, [, length]) => n + length, 0);
    const out = new Uint8Array(total);
    let at = 0;
    for (const [offset, length] of parts) {
      out.set(this.bytes(offset, length), at);
      at += length;
    }
    this.view().setUint32(writtenPtr, total, true);
    if (total > 0) this.write(fd, out);
    return Errno.SUCCESS;
  }

  // fd_read as an asynchronous function: it waits for standard input, then
  // scatters what came into the iovecs. The engine makes the module wait.
  async readAsync(fd, iovsPtr, count, readPtr) {
    try {
      if (fd !== 0) return Errno.BADF;
      const parts = this.iovecs(iovsPtr, count);
      const capacity = parts.reduce((n, [, length]) => n + length, 0);
      const data = capacity > 0 ? await this.read(capacity) : new Uint8Array(0);
      let at = 0;
      for (const [offset, length] of parts) {
        if (at >= data.length) break;
        const piece = data.subarray(at, at + length);
        this.bytes(offset, piece.length).set(piece);
        at += piece.length;
      }
      this.view().setUint32(readPtr, data.length, true);
      return Errno.SUCCESS;
    } catch (error) {
      if (error instanceof RangeError) return Errno.FAULT;
      throw error;
    }
  }
}
