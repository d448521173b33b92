// The importer's worker: each message is one model for one slot, imported by a fresh instance
// of the importer (WireDemoImporter, made by Emscripten above this script), which is dropped
// afterwards with all its memory. The answer is the importer's exit code, what it wrote (its
// reports, as bytes) and the object file it made.
"use strict";

self.onmessage = async (event) => {
  const { name, bytes, slot, program } = event.data;
  const output = [];
  try {
    const importer = await WireDemoImporter({
      print: () => {},
      printErr: () => {},
      stdout: (byte) => output.push(byte),
      stderr: (byte) => output.push(byte),
      // The single-file page hands the module over; otherwise it is fetched beside this script.
      ...(program ? { wasmBinary: program } : {}),
    });
    // Models are imported in a folder of their own, so that the report names them as the user
    // does.
    importer.FS.mkdir("/models");
    importer.FS.chdir("/models");
    importer.FS.writeFile(name, bytes);
    const code = importer.ccall("WireDemoImportModel", "number", ["string", "string", "number"],
      [name, "/object.3dd", slot]);
    const file = code === 0 ? importer.FS.readFile("/object.3dd") : null;
    self.postMessage({ code, output: Uint8Array.from(output), file });
  } catch (error) {
    // The importer stopped (out of memory past the heap's limit, say): said as such, with what
    // it wrote before.
    const said = new TextEncoder().encode("wire3dd: " + name + ": the import stopped (" +
      String(error && error.message ? error.message : error) + ")\n");
    self.postMessage({ code: 1, output: Uint8Array.from([...output, ...said]), file: null });
  }
};
