// One run of a program: a fresh instance of its module, its standard
// streams between the module and the page, and what the program is doing,
// told from what it did:
//
// - a read that follows new output is a new wait: for an answer when the
//   console's last line holds text (a prompt, "x="), or the closing pause
//   when the output ended a line (the programs read at a line's start only
//   to wait for the Enter that ends them);
// - a read that follows no new output (the answer was an empty line or
//   blanks, and the program reads on for its number) is the same wait
//   going on, and changes nothing on the page.
import { Interrupted, LineDiscipline } from './line-discipline.js';
import { run } from './runner.js';
import { WasiConsole } from './wasi.js';

export { Interrupted } from './line-discipline.js';

const atPause = (waiting) => waiting.kind === 'pause';

// What cancel() makes a run end with.
export class Cancelled extends Error {}

export class ProgramRun {
  // name: the module's name; show: the page's side, whose functions are
  //   echo(text)             a line handed, as the console shows it
  //   write(text, kind)      the program's text, kind 'out' or 'err'
  //   wait({ kind, prompt }) a new wait: kind 'answer' or 'pause', prompt
  //                          the text of the line the program left open
  // replay: lines to type again, one per read, up to the closing pause
  //   ([{ text, lineEnd }], run-link.js).
  constructor(name, show, replay = []) {
    this.name = name;
    this.show = show;
    this.replay = [...replay];
    this.discipline = new LineDiscipline((text) => {
      this.shown(text);
      show.echo(text);
    });
    // What the program read, and wrote on its standard output and standard
    // error, as text (for its picture).
    this.input = '';
    this.output = '';
    this.report = '';
    this.tail = ''; // the console's text after its last line end: the line a read waits on
    this.wrote = false; // output since the last read began
    this.waiting = null; // the wait in force: { kind, prompt }
    this.beforePause = null; // what it read before its closing pause, once there
    this.decoders = { 1: new TextDecoder(), 2: new TextDecoder() };
    this.inputDecoder = new TextDecoder();
  }

  write(fd, bytes) {
    const text = this.decoders[fd].decode(bytes, { stream: true });
    this.written(fd, text);
  }

  written(fd, text) {
    if (text === '') return;
    if (fd === 2) {
      this.report += text;
      this.show.write(text, 'err');
      return;
    }
    this.output += text;
    this.shown(text);
    this.wrote = true;
    this.show.write(text, 'out');
  }

  // The console's last line, after text the program wrote or a line echoed.
  shown(text) {
    const flat = text.replaceAll('\r', '');
    const end = flat.lastIndexOf('\n');
    this.tail = end < 0 ? this.tail + flat : flat.slice(end + 1);
  }

  read(max) {
    if (this.wrote || !this.waiting) {
      this.wrote = false;
      const pause = this.tail === '' && this.output !== '';
      this.waiting = { kind: pause ? 'pause' : 'answer', prompt: this.tail };
      if (pause) this.beforePause ??= this.input;
      this.show.wait(this.waiting);
    }
    // A line to type again goes in as the one this read takes, as if typed
    // now; none at the closing pause, which is the learner's.
    if (this.replay.length && !atPause(this.waiting) && !this.discipline.holdsLines) {
      const { text, lineEnd } = this.replay.shift();
      if (lineEnd) this.discipline.enter(text);
      else this.discipline.end(text);
    }
    return this.discipline.read(max).then((bytes) => {
      this.input += this.inputDecoder.decode(bytes, { stream: true });
      return bytes;
    });
  }

  // Runs the module to its end. Resolves with how it ended: { state:
  // 'exited', status }, { state: 'stopped' } (Ctrl-C) or { state: 'failed',
  // cause } (a trap, a module that could not start); rejects with
  // Cancelled when the run was given up.
  async run(module, engine) {
    const wasi = new WasiConsole({
      args: [`${this.name}.wasm`],
      read: (max) => this.read(max),
      write: (fd, bytes) => this.write(fd, bytes),
    });
    let ending;
    try {
      ending = { state: 'exited', status: await run(module, wasi, engine) };
    } catch (error) {
      if (error instanceof Cancelled) throw error;
      if (error instanceof Interrupted) ending = { state: 'stopped' };
      else if (error instanceof WebAssembly.RuntimeError) ending = { state: 'failed', trap: error.message };
      else ending = { state: 'failed', cause: error.message };
    }
    this.waiting = null;
    // What is left of a character cut short shows as U+FFFD.
    this.written(1, this.decoders[1].decode());
    this.written(2, this.decoders[2].decode());
    return ending;
  }

  cancel() {
    this.discipline.cancel(new Cancelled());
  }
}
