// The page the demo's page is measured against: the demo's two shipped models turned, erased
// and drawn into a pixel buffer in plain JavaScript (doubles, no WebAssembly), a frame every
// 8 ms on the same deadline schedule, the buffer put on the canvas at most once per refresh.
// It shows the same counters as the demo's page (window.wiredemo), for bench/web_page.py.
(function () {
  "use strict";

  const Width = 640;
  const Height = 480;
  const White = 0xffffffff;
  const Black = 0xff000000;
  const ViewDistance = 500;
  const ViewWidth = 1000;
  const Degree = Math.PI / 180;
  const shown = (window.wiredemo = { state: "starting", runs: 1, frames: 0 });

  const canvas = document.getElementById("canvas");
  const context = canvas.getContext("2d", { alpha: false });
  const image = context.createImageData(Width, Height);
  const pixels = new Uint32Array(image.data.buffer);
  pixels.fill(Black);
  let changed = true;

  // The object file's 6-byte numbers: an exponent byte biased by 129 (0 for zero), then 39
  // bits of fraction below a leading 1, least significant byte first, the sign on top.
  function Numbers(bytes) {
    const values = [];
    for (let at = 0; at + 6 <= bytes.length; at += 6) {
      const exponent = bytes[at];
      if (exponent === 0) {
        values.push(0);
        continue;
      }
      let fraction = bytes[at + 5] & 0x7f;
      for (let i = 4; i >= 1; --i) fraction = fraction * 256 + bytes[at + i];
      const value = (1 + fraction / 2 ** 39) * 2 ** (exponent - 129);
      values.push(bytes[at + 5] & 0x80 ? -value : value);
    }
    return values;
  }

  // Vertices centred on the origin and stretched, and edges counted from 0.
  function Model(bytes, stretch) {
    const values = Numbers(bytes);
    const count = values[0];
    const points = [];
    for (let i = 0; i < count; ++i) points.push(values.slice(1 + 3 * i, 4 + 3 * i));
    const centre = [0, 1, 2].map((axis) => points.reduce((sum, p) => sum + p[axis], 0) / count);
    const edgesAt = 1 + 3 * count;
    const edges = [];
    for (let i = 0; i < values[edgesAt]; ++i) {
      edges.push([values[edgesAt + 1 + 2 * i] - 1, values[edgesAt + 2 + 2 * i] - 1]);
    }
    return {
      points: points.map((p) => p.map((v, axis) => (v - centre[axis]) * stretch[axis])),
      edges,
      matrix: [1, 0, 0, 0, 1, 0, 0, 0, 1],
      drawn: [],
    };
  }

  // Rows of the matrix turned in the plane of entries u and v by one degree.
  function Turn(m, u, v) {
    const s = Math.sin(Degree), c = Math.cos(Degree);
    for (let row = 0; row < 3; ++row) {
      const a = m[row * 3 + u], b = m[row * 3 + v];
      m[row * 3 + u] = a * c - b * s;
      m[row * 3 + v] = a * s + b * c;
    }
  }

  function Project(model) {
    const m = model.matrix;
    return model.points.map(([x, y, z]) => {
      const wx = x * m[0] + y * m[3] + z * m[6];
      const wy = x * m[1] + y * m[4] + z * m[7];
      const wz = x * m[2] + y * m[5] + z * m[8];
      const f = ViewDistance / (ViewDistance - wz);
      return [319 + Math.round(f * wx * 639 / ViewWidth), 239 + Math.round(-wy * f * 479 / ViewWidth)];
    });
  }

  function Line(x0, y0, x1, y1, color) {
    const dx = Math.abs(x1 - x0), dy = -Math.abs(y1 - y0);
    const sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    let error = dx + dy;
    for (;;) {
      if (x0 >= 0 && x0 < Width && y0 >= 0 && y0 < Height) pixels[y0 * Width + x0] = color;
      if (x0 === x1 && y0 === y1) return;
      const twice = 2 * error;
      if (twice >= dy) { error += dy; x0 += sx; }
      if (twice <= dx) { error += dx; y0 += sy; }
    }
  }

  function Draw(model, screen, color) {
    for (const [from, to] of model.edges) {
      Line(screen[from][0], screen[from][1], screen[to][0], screen[to][1], color);
    }
  }

  function Frame(models) {
    Turn(models[0].matrix, 1, 2);
    Turn(models[1].matrix, 2, 0);
    for (const model of models) Draw(model, model.drawn, Black);
    for (const model of models) {
      model.drawn = Project(model);
      Draw(model, model.drawn, White);
    }
    changed = true;
    shown.frames += 1;
  }

  function Paint() {
    if (changed) context.putImageData(image, 0, 0);
    changed = false;
    requestAnimationFrame(Paint);
  }

  // Each frame is planned 8 ms after the last was meant to come, so late timers do not slow
  // it down; after a stall the plan starts again from now.
  function Run(models) {
    let planned = performance.now();
    const next = () => {
      Frame(models);
      const now = performance.now();
      planned = now - planned < 8 ? planned + 8 : now + 8;
      setTimeout(next, Math.max(0, Math.floor(planned - now)));
    };
    next();
    requestAnimationFrame(Paint);
    shown.state = "running";
  }

  Promise.all(["OBJ1.3DD", "OBJ2.3DD"].map((name) => fetch(name).then((r) => r.arrayBuffer())))
    .then(([one, two]) => {
      const models = [Model(new Uint8Array(one), [1.5, 1.7, 1.5]),
        Model(new Uint8Array(two), [1, 1.5, 1])];
      for (const model of models) model.drawn = Project(model);
      Run(models);
    });
})();
