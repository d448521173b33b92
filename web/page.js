// The page around the demo. Every run is a fresh instance of the program (WireDemo, made by
// Emscripten above this script), handed its screen (the canvas), its keyboard (keys, clicks
// and taps on the page), its console (the text panel) and its two object files, the shipped
// models or the user's own.
(function () {
  "use strict";

  const Width = 640;
  const Height = 480;
  const SlotNames = ["OBJ1.3DD", "OBJ2.3DD"];
  // The demo reads at most 6 x (2 + 3 x 40 + 2 x 70) bytes of an object file; of a larger
  // file the page keeps this much, so a huge file dropped by mistake costs no more memory.
  const ObjectFileBytesKept = 64 * 1024;
  // A model to import is kept whole up to the importer's limit (PageImport.cpp), and one byte
  // more, so that the importer sees it is too large.
  const ModelBytesKept = 64 * 1024 * 1024 + 1;
  // Keys that change how other keys read. Pressed alone they are no key, as on the PC, and
  // the Alt of Alt+Enter does not end the demo.
  const ModifierKeys = new Set(["Shift", "Control", "Alt", "AltGraph", "Meta", "OS", "Super",
    "Hyper", "Fn", "FnLock", "CapsLock", "NumLock", "ScrollLock", "Symbol", "SymbolLock"]);
  // Keys the browser keeps: moving the focus, reloading, full screen and its tools. With Ctrl,
  // Alt or Meta every key is the browser's too (zoom, copy, tabs), Alt+Enter excepted.
  const BrowserKeys = new Set(["Tab", "F5", "F11", "F12"]);
  const reducedMotion = window.matchMedia("(prefers-reduced-motion: reduce)");

  const screen = document.getElementById("screen");
  const canvas = document.getElementById("canvas");
  const context = canvas.getContext("2d", { alpha: false });
  const text = document.getElementById("text");
  const consolePanel = document.getElementById("console");
  const endedLine = document.getElementById("ended");
  const statusLine = document.getElementById("status");
  const fileButton = document.getElementById("files");
  const fullScreenButton = document.getElementById("fullscreen");
  const playButton = document.getElementById("play");
  const loadingBar = document.getElementById("loading");
  const scalingButton = document.getElementById("scaling");
  const fitted = document.getElementById("fitted");
  const fittedContext = fitted.getContext("2d", { alpha: false });
  const ScalingKey = "wiredemo-scaling";
  const BarsRestAfter = 2500; // ms without the pointer moving before the bars fade

  const params = new URLSearchParams(location.search);
  // A test hook, and a way to show a still: the key test after that many frames answers yes.
  const stopAfterFrames = WholeNumber(params.get("frames"));

  // What each slot holds for the next run: the model built into the program, a file of the
  // user's (bytes), or nothing at all, so that the demo finds no file there.
  const slots = SlotNames.map(() => ({ kind: "shipped" }));

  // What the page shows of the runs, for whoever watches it from outside (tests, benchmarks).
  const shown = (window.wiredemo = {
    state: "starting", // "running", then "ended"
    runs: 0,
    frames: 0, // key tests of this run: one a frame
    exitCode: null,
    console: "", // what this run wrote to the console, byte for byte (one character a byte)
    paused: false, // held by the play button (or from the start, under reduced motion)
    scaling: "whole", // or "fit"
    imported: [null, null], // the object file each slot's model was made, byte for byte
  });

  let compiled = null; // the program, compiled once and made anew for every run
  let run = null;

  function WholeNumber(value) {
    if (value === null || !/^[0-9]{1,9}$/.test(value)) return 0;
    return Number(value);
  }

  function IsBrowserKey(event) {
    return BrowserKeys.has(event.key) || event.ctrlKey || event.altKey || event.metaKey;
  }

  function IsControl(target) {
    return target instanceof Element && target.closest("button, input, label, a, select, details") !== null;
  }

  // Graphics mode shows the canvas; text mode the text panel, blank as the PC left it. While
  // the demo plays, the page's bars lie over the screen and fade when the pointer rests, so
  // that the picture has the whole window.
  function ShowGraphics() {
    text.hidden = true;
    document.body.classList.add("playing");
    FitCanvas();
    RestBarsSoon();
  }

  function ShowText() {
    canvas.hidden = true;
    fitted.hidden = true;
    text.hidden = false;
    document.body.classList.remove("playing", "resting");
  }

  let restTimer = 0;
  function RestBarsSoon() {
    document.body.classList.remove("resting");
    clearTimeout(restTimer);
    restTimer = setTimeout(() => document.body.classList.add("resting"), BarsRestAfter);
  }
  document.addEventListener("pointermove", RestBarsSoon);
  document.addEventListener("focusin", RestBarsSoon);

  // Whole-number scaling, or a fit to the window that stays sharp: the picture is first
  // enlarged by whole pixels (fitted's own size, nearest neighbour), and only the step from
  // there to the window's size, less than twice, is smoothed, which blends at most one pixel
  // at each edge. The user's choice is remembered.
  let scaling = "whole";
  try {
    if (localStorage.getItem(ScalingKey) === "fit") scaling = "fit";
  } catch (error) {
    // Storage may be off; the choice then lasts as long as the page.
  }
  let fittedScale = 0;

  function ShowScaling() {
    scalingButton.textContent = scaling === "fit" ? "Fit to window" : "Whole scale";
    scalingButton.setAttribute("aria-pressed", scaling === "fit" ? "true" : "false");
    shown.scaling = scaling;
  }

  scalingButton.addEventListener("click", () => {
    scaling = scaling === "fit" ? "whole" : "fit";
    try {
      localStorage.setItem(ScalingKey, scaling);
    } catch (error) {
      // Kept for this page only.
    }
    ShowScaling();
    FitCanvas();
  });

  // The largest whole scale of device pixels that fits, or the fit; a screen smaller than
  // 640 x 480 gets the picture shrunk to fit instead, smoothly, since dropping whole rows and
  // columns of pixels would drop the lines and the banner's letters with them.
  function FitCanvas() {
    if (!document.body.classList.contains("playing")) return;
    const ratio = window.devicePixelRatio || 1;
    const across = (screen.clientWidth * ratio) / Width;
    const down = (screen.clientHeight * ratio) / Height;
    const fits = Math.min(across, down);
    const whole = fits >= 1 ? Math.floor(fits) : Math.max(fits, 0.1);
    const fit = scaling === "fit" && fits >= 1 && fits > whole;
    const scale = fit ? fits : whole;
    const shownCanvas = fit ? fitted : canvas;
    canvas.hidden = fit;
    fitted.hidden = !fit;
    shownCanvas.style.width = Math.floor(Width * scale) / ratio + "px";
    shownCanvas.style.height = Math.floor(Height * scale) / ratio + "px";
    canvas.classList.toggle("shrunk", scale < 1);
    fittedScale = fit ? whole : 0;
    if (fit && (fitted.width !== Width * whole || fitted.height !== Height * whole)) {
      fitted.width = Width * whole;
      fitted.height = Height * whole;
    }
    PaintFitted();
  }

  function PaintFitted() {
    if (fittedScale === 0) return;
    fittedContext.imageSmoothingEnabled = false;
    fittedContext.drawImage(canvas, 0, 0, fitted.width, fitted.height);
  }

  function ToggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (screen.requestFullscreen) {
      screen.requestFullscreen().catch(() => {});
    }
  }

  // Files of a model format go through the tool's importer (built into the program) to become
  // the slot's object file; any other file is taken for an object file as it is. Read as an
  // object file, the text of a model would be counts of nothing: an empty object, drawn as
  // nothing, with no report.
  function IsModel(name) {
    return /\.(obj|stl|ply|off|gltf|glb|3ds|dae|fbx|lwo)$/i.test(name);
  }

  // An object file starts with its vertex count: a zero byte, or an exponent of 129 or more
  // for a count of at least one. Text starts with a letter, a digit or a sign, and has no
  // control characters but line ends and tabs.
  function IsText(bytes) {
    if (bytes.length === 0 || bytes[0] === 0 || bytes[0] >= 0x80) return false;
    const start = bytes.subarray(0, 256);
    return start.every((byte) => byte >= 0x20 || byte === 0x09 || byte === 0x0a || byte === 0x0d);
  }

  function Describe(slot, index) {
    const name = SlotNames[index];
    if (slot.kind === "file" && IsModel(slot.name)) {
      return name + ": " + slot.name + (slot.importing ? ", importing…"
        : slot.refused ? ", not imported" : ", imported");
    }
    if (slot.kind === "file") return name + ": " + slot.name + (slot.refused ? ", not an object file" : "");
    if (slot.kind === "missing") return name + ": none (" + slot.why + ")";
    return name + ": shipped";
  }

  // Files dropped or chosen beyond the two places.
  let leftOut = [];

  function ShowSlots() {
    const left = leftOut.length > 0 ? [`left out: ${leftOut.join(", ")} (two places only)`] : [];
    statusLine.textContent = slots.map(Describe).concat(left).join(" · ");
  }

  // The console: each byte the program writes, shown as the text screen shows it.
  // Its bytes are shown as UTF-8, in which the importer writes the names of files.
  const decoder = new TextDecoder();
  let consoleBytes = [];

  function ConsoleByte(thisRun, byte) {
    if (run !== thisRun) return;
    shown.console += String.fromCharCode(byte);
    consoleBytes.push(byte);
    consolePanel.textContent = decoder.decode(Uint8Array.from(consoleBytes));
  }

  // The page's own reports, written as the program writes its own.
  function PageReport(message) {
    for (const byte of new TextEncoder().encode(message)) ConsoleByte(run, byte);
  }

  function ClearConsole() {
    shown.console = "";
    consoleBytes = [];
    consolePanel.textContent = "";
  }

  function Paint(thisRun) {
    if (!thisRun.image || thisRun.firstRow >= thisRun.endRow) return;
    const rows = thisRun.endRow - thisRun.firstRow;
    context.putImageData(thisRun.image, 0, 0, 0, thisRun.firstRow, Width, rows);
    thisRun.firstRow = Height;
    thisRun.endRow = 0;
    thisRun.painted = true;
    PaintFitted();
  }

  function PaintEachAnimationFrame(thisRun) {
    if (!thisRun.screenOpen) return;
    Paint(thisRun);
    requestAnimationFrame(() => PaintEachAnimationFrame(thisRun));
  }

  // What the web display of the program calls; see platform's WebDisplay.
  function PageHooks(thisRun) {
    return {
      openScreen(memory, pixels, width, height) {
        if (run !== thisRun || width !== Width || height !== Height) return false;
        thisRun.image = new ImageData(new Uint8ClampedArray(memory, pixels, width * height * 4),
          width, height);
        thisRun.screenOpen = true;
        thisRun.firstRow = Height;
        thisRun.endRow = 0;
        context.fillStyle = "#000";
        context.fillRect(0, 0, Width, Height);
        ShowGraphics();
        requestAnimationFrame(() => PaintEachAnimationFrame(thisRun));
        return true;
      },
      showRows(firstRow, endRow) {
        thisRun.firstRow = Math.min(thisRun.firstRow, firstRow);
        thisRun.endRow = Math.max(thisRun.endRow, endRow);
      },
      // The demo is held while its tab is hidden and while the user has paused it; a key
      // pressed meanwhile lets the frame go on to its key test, which ends the demo.
      holds() {
        return (document.hidden || thisRun.paused) && !thisRun.keyWaiting;
      },
      keyPressed() {
        thisRun.frames += 1;
        if (run === thisRun) shown.frames = thisRun.frames;
        if (stopAfterFrames > 0 && thisRun.frames >= stopAfterFrames) return true;
        return thisRun.keyWaiting;
      },
      // Back to text mode: the last picture stays in the canvas, the text screen is blank.
      closeScreen() {
        Paint(thisRun);
        thisRun.screenOpen = false;
        if (run !== thisRun) return;
        ShowText();
        ClearConsole();
      },
    };
  }

  function Ended(thisRun, how) {
    if (thisRun.over) return;
    thisRun.over = true;
    thisRun.screenOpen = false;
    if (run !== thisRun) return;
    ShowText();
    shown.state = "ended";
    endedLine.textContent = how + (touched ? " — tap here to run again" : " — press a key to run again");
    endedLine.hidden = false;
    ShowPlaying();
    // The next run starts once this one's program has returned to the page, so that nothing
    // of the old instance is still on the stack that would keep it alive.
    if (thisRun.runAgain) setTimeout(StartRun, 0);
  }

  // A model put in a slot is imported at once, in a worker of its own, while the page (and
  // the demo, if it runs) goes on; the run that uses it waits for it. The answer is kept in
  // the slot: the importer's exit code, its reports and the object file.
  function Import(slot, index) {
    const source = slot.name.replace(/\//g, "_");
    slot.importing = new Promise((resolve) => {
      const worker = ImportWorker();
      const done = (answer) => {
        worker.terminate();
        resolve(answer);
      };
      worker.onmessage = (event) => done(event.data);
      worker.onerror = (event) => {
        event.preventDefault();
        done({ code: 1, file: null, output: new TextEncoder().encode(
          "wire3dd: " + source + ": the importer could not be started\n") });
      };
      worker.postMessage({ name: source, bytes: slot.bytes, slot: index,
        program: ImporterProgram() });
    }).then((answer) => {
      slot.answer = answer;
      slot.refused = answer.code !== 0;
      slot.importing = null;
      shown.imported[index] = answer.file ? String.fromCharCode(...answer.file) : null;
      ShowSlots();
    });
    ShowSlots();
    return slot.importing;
  }

  // The importer's worker: its script beside the page's, or, in the single-file page, carried
  // inside it.
  function ImportWorker() {
    const carried = window.wiredemoImporter;
    if (!carried) return new Worker("wiredemo-import.js");
    return new Worker(URL.createObjectURL(new Blob([carried.script],
      { type: "text/javascript" })));
  }

  function ImporterProgram() {
    const carried = window.wiredemoImporter;
    return carried ? Uint8Array.from(atob(carried.program), (c) => c.charCodeAt(0)) : null;
  }

  function Imported() {
    return Promise.all(slots.map((slot) => slot.importing || null));
  }

  // The slots become the program's files before its main begins: "" then, or why the demo is
  // not run, with the importer's report on the console, when a model could not be made an
  // object file or a file is none.
  function PutModels(module) {
    let ready = "";
    for (let index = 0; index < slots.length; ++index) {
      const slot = slots[index];
      const path = "/" + SlotNames[index];
      if (slot.kind === "missing") module.FS.unlink(path);
      if (slot.kind !== "file") continue;
      if (!IsModel(slot.name)) {
        slot.refused = IsText(slot.bytes);
        if (slot.refused) {
          PageReport(slot.name + ": not an object file: it is text; a Wavefront OBJ model is " +
            "imported when its name ends in .obj\n");
          ready = ready || "a file is not an object file";
        }
        module.FS.writeFile(path, slot.bytes);
        continue;
      }
      for (const byte of slot.answer.output) ConsoleByte(run, byte);
      module.FS.unlink(path);
      if (slot.answer.file) module.FS.writeFile(path, slot.answer.file);
      if (slot.refused) ready = ready || "a model could not be imported";
    }
    ShowSlots();
    return ready;
  }

  // The program's module, fetched (the page asked for it beside this script, so it is on its
  // way already) with the loading bar following it; the single-file page carries it inside.
  async function FetchProgram() {
    if (typeof window.wiredemoProgram === "string") {
      return Uint8Array.from(atob(window.wiredemoProgram), (c) => c.charCodeAt(0));
    }
    const response = await fetch("wiredemo.wasm", { credentials: "same-origin" });
    if (!response.ok) throw new Error("wiredemo.wasm: " + response.status);
    const length = Number(response.headers.get("Content-Length")) || 0;
    if (!response.body || length === 0) return new Uint8Array(await response.arrayBuffer());
    const parts = [];
    let got = 0;
    const reader = response.body.getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      got += value.length;
      loadingBar.value = Math.min(got / length, 1);
    }
    const bytes = new Uint8Array(got);
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    return bytes;
  }

  function Compiled() {
    if (!compiled) {
      compiled = FetchProgram().then((bytes) => WebAssembly.compile(bytes));
      compiled.then(() => {
        loadingBar.hidden = true;
      }, () => {
        compiled = null;
      });
    }
    return compiled;
  }

  function StartRun() {
    if (run && !run.over) return;
    const thisRun = {
      over: false,
      keyWaiting: false,
      runAgain: false,
      screenOpen: false,
      painted: false,
      paused: reducedMotion.matches,
      frames: 0,
      image: null,
      firstRow: Height,
      endRow: 0,
    };
    run = thisRun;
    shown.runs += 1;
    shown.state = "running";
    shown.frames = 0;
    shown.exitCode = null;
    ClearConsole();
    endedLine.hidden = true;
    ShowText();
    ShowSlots();
    ShowPlaying();

    WireDemo({
      wiredemoPage: PageHooks(thisRun),
      stdout: (byte) => ConsoleByte(thisRun, byte),
      stderr: (byte) => ConsoleByte(thisRun, byte),
      print: (line) => console.log(line),
      printErr: (line) => console.warn(line),
      instantiateWasm(imports, receive) {
        Compiled()
          .then((module) => WebAssembly.instantiate(module, imports))
          .then((instance) => receive(instance))
          .catch((error) => Ended(thisRun, "could not start: " + error.message));
        return {};
      },
      // Main is started here, once the slots hold their files.
      noInitialRun: true,
      onRuntimeInitialized() {
        let notRun = "";
        try {
          notRun = PutModels(this);
        } catch (error) {
          Ended(thisRun, "stopped: " + error);
          return;
        }
        if (notRun === "") {
          this.callMain([]);
        } else {
          Ended(thisRun, "not run: " + notRun);
        }
      },
      onExit(code) {
        if (run === thisRun) shown.exitCode = code;
        Ended(thisRun, "ended with exit code " + code);
      },
      onAbort(what) {
        Ended(thisRun, "stopped: " + what);
      },
    }).catch((error) => Ended(thisRun, "stopped: " + error));
  }

  // A key while the demo runs ends it, as a key did on the PC; after the end a key runs it
  // again. A held key's repeats do neither.
  // Input before the first frame is on the screen is not taken for a key (a click that gives
  // the page the focus, say).
  function Key(event) {
    if (!run) return;
    if (!run.over) {
      if (!run.painted) return;
      run.keyWaiting = true;
      event.preventDefault();
    } else if (!event.repeat) {
      StartRun();
    }
  }

  window.addEventListener("keydown", (event) => {
    if (event.key === "Enter" && event.altKey) {
      event.preventDefault();
      if (!event.repeat) ToggleFullScreen();
      return;
    }
    // Enter and Space work the control that has the focus (after a click on a button, say);
    // every other key is the demo's, but those the browser keeps.
    if (ModifierKeys.has(event.key) || IsBrowserKey(event)) return;
    if (IsControl(event.target) && (event.key === "Enter" || event.key === " ")) return;
    Key(event);
  });

  // Touch users are told to tap, from their first touch on.
  let touched = window.matchMedia("(pointer: coarse)").matches;

  document.addEventListener("pointerdown", (event) => {
    if (event.pointerType === "touch" && !touched) {
      touched = true;
      ShowHelp();
    }
    if (IsControl(event.target)) return;
    // After the end the text screen's report can be selected and copied: only the line
    // under it runs the demo again.
    if (run && run.over && text.contains(event.target) && event.target !== endedLine) return;
    Key(event);
  });

  // Play and pause: a held demo keeps its picture; the pause that follows counts afresh.
  function ShowPlaying() {
    const going = run !== null && !run.over;
    playButton.hidden = !going;
    playButton.textContent = going && run.paused ? "Play" : "Pause";
    playButton.setAttribute("aria-pressed", going && run.paused ? "true" : "false");
    shown.paused = going && run.paused;
  }

  playButton.addEventListener("click", () => {
    if (!run || run.over) return;
    run.paused = !run.paused;
    ShowPlaying();
  });

  // The footer's help, in the words of the pointer the user has.
  function ShowHelp() {
    const stop = touched ? "A tap" : "Any key or a click";
    document.getElementById("stop-help").textContent = stop;
  }
  ShowHelp();
  ShowScaling();

  fullScreenButton.addEventListener("click", ToggleFullScreen);
  document.addEventListener("fullscreenchange", FitCanvas);
  new ResizeObserver(FitCanvas).observe(screen);

  // Files named OBJ1.3DD or OBJ2.3DD take their own slot, others the first slots left, in
  // their order; a third file has no place.
  async function TakeFiles(fileList) {
    const files = Array.from(fileList);
    if (files.length === 0) return;
    const places = [null, null];
    const others = [];
    for (const file of files) {
      const index = SlotNames.indexOf(file.name.toUpperCase());
      if (index >= 0 && places[index] === null) places[index] = file;
      else others.push(file);
    }
    for (let index = 0; index < places.length; ++index) {
      if (places[index] === null && others.length > 0) places[index] = others.shift();
    }
    leftOut = others.map((file) => file.name);
    for (let index = 0; index < places.length; ++index) {
      const file = places[index];
      if (file === null) continue;
      const bytes = new Uint8Array(await file.slice(0, BytesKept(file.name)).arrayBuffer());
      slots[index] = { kind: "file", name: file.name, bytes };
      if (IsModel(file.name)) Import(slots[index], index);
    }
    await Imported();
    RunAgain();
  }

  // A run that is going is ended as a key ends it, and the next starts when it is over.
  function RunAgain() {
    if (run && !run.over) {
      run.runAgain = true;
      run.keyWaiting = true;
    } else {
      StartRun();
    }
  }

  fileButton.addEventListener("change", () => {
    TakeFiles(fileButton.files).finally(() => {
      fileButton.value = "";
      fileButton.blur();
    });
  });

  document.addEventListener("dragover", (event) => {
    event.preventDefault();
    event.dataTransfer.dropEffect = "copy";
    screen.classList.add("dropping");
  });
  document.addEventListener("dragleave", () => screen.classList.remove("dropping"));
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    screen.classList.remove("dropping");
    TakeFiles(event.dataTransfer.files);
  });

  function BytesKept(name) {
    return IsModel(name) ? ModelBytesKept : ObjectFileBytesKept;
  }

  // The first `limit` bytes of a download; the rest is not fetched.
  async function FirstBytes(response, limit) {
    const parts = [];
    let length = 0;
    if (response.body) {
      const reader = response.body.getReader();
      while (length < limit) {
        const { done, value } = await reader.read();
        if (done) break;
        const part = value.subarray(0, limit - length);
        parts.push(part);
        length += part.length;
      }
      reader.cancel().catch(() => {});
    }
    const kept = new Uint8Array(length);
    let at = 0;
    for (const part of parts) {
      kept.set(part, at);
      at += part.length;
    }
    return kept;
  }

  // ?obj1=URL&obj2=URL: models from this same site only; any other address is refused, and a
  // model that cannot be had leaves its slot empty, so the demo reports its file missing.
  async function FetchModel(index, address) {
    let url;
    try {
      url = new URL(address, location.href);
    } catch (error) {
      return { kind: "missing", why: "not an address" };
    }
    if (url.origin !== location.origin) return { kind: "missing", why: "not from this site" };
    try {
      const response = await fetch(url, { credentials: "same-origin" });
      if (new URL(response.url).origin !== location.origin) {
        return { kind: "missing", why: "not from this site" };
      }
      if (!response.ok) return { kind: "missing", why: "HTTP " + response.status };
      // A folder's address gets a web page of its files, or the site's own page, in reply.
      const type = response.headers.get("Content-Type") || "";
      if (url.pathname.endsWith("/") || /^text\/html\b/i.test(type)) {
        return { kind: "missing", why: "a web page or a folder, not a model" };
      }
      const name = decodeURIComponent(url.pathname.split("/").pop() || SlotNames[index]);
      return { kind: "file", name, bytes: await FirstBytes(response, BytesKept(name)) };
    } catch (error) {
      return { kind: "missing", why: "could not be fetched" };
    }
  }

  async function Start() {
    const linked = ["obj1", "obj2"].map((key, index) => {
      const address = params.get(key);
      return address === null ? null : FetchModel(index, address);
    });
    for (let index = 0; index < linked.length; ++index) {
      if (linked[index] === null) continue;
      slots[index] = await linked[index];
      if (slots[index].kind === "file" && IsModel(slots[index].name)) {
        Import(slots[index], index);
      }
    }
    await Imported();
    StartRun();
  }

  Start();

  // Kept for a reload without the network, where the page is served (not from a file).
  if ("serviceWorker" in navigator && location.protocol !== "file:" &&
      typeof window.wiredemoProgram !== "string") {
    navigator.serviceWorker.register("sw.js").catch(() => {});
  }
})();
