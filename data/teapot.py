#!/usr/bin/env python3
"""Writes teapot.obj, a model for trying 'wire3dd import --fit': a teapot-like body of
revolution with a lid, a spout and a handle, four separate parts of a few hundred vertices
in all, too many for an object file.

Usage: data/teapot.py [OUT.obj]   (standard output without a name)
"""
import math
import sys

AROUND = 16  # segments around the body and the lid
TUBE = 8     # segments around the spout and the handle


def body_profile():
    """(radius, height) from the bottom's middle up to the rim."""
    points = [(0.0, 0.0)]
    for i in range(10):
        t = i / 9
        points.append((0.8 + 0.55 * math.sin(math.pi * (0.15 + 0.85 * t)) - 0.1 * t, 1.4 * t))
    return points


def lid_profile():
    """(radius, height) from the rim up to the top of the knob."""
    return [(0.72, 1.42), (0.6, 1.55), (0.35, 1.66), (0.12, 1.7), (0.12, 1.82), (0.2, 1.9),
            (0.0, 1.95)]


class Model:
    def __init__(self):
        self.lines = []
        self.count = 0

    def vertex(self, x, y, z):
        self.lines.append(f"v {x:.4f} {y:.4f} {z:.4f}")
        self.count += 1
        return self.count

    def face(self, *corners):
        self.lines.append("f " + " ".join(str(c) for c in corners))

    def revolve(self, name, profile):
        """A surface of revolution about Y; a profile point of radius 0 is one vertex."""
        self.lines.append(f"o {name}")
        rings = []
        for radius, height in profile:
            if radius == 0:
                rings.append([self.vertex(0, height, 0)] * AROUND)
                continue
            rings.append([self.vertex(radius * math.cos(2 * math.pi * a / AROUND), height,
                                      radius * math.sin(2 * math.pi * a / AROUND))
                          for a in range(AROUND)])
        for lower, upper in zip(rings, rings[1:]):
            for a in range(AROUND):
                b = (a + 1) % AROUND
                corners = [lower[a], upper[a], upper[b], lower[b]]
                # A ring of one vertex makes the quads triangles.
                unique = [c for i, c in enumerate(corners) if c not in corners[:i]]
                self.face(*unique)

    def tube(self, name, path, radius):
        """A closed tube along a path of points, capped at both ends."""
        self.lines.append(f"o {name}")
        rings = []
        for i, point in enumerate(path):
            ahead = path[min(i + 1, len(path) - 1)]
            behind = path[max(i - 1, 0)]
            tangent = [a - b for a, b in zip(ahead, behind)]
            length = math.sqrt(sum(c * c for c in tangent))
            tangent = [c / length for c in tangent]
            # Two directions across the tangent; the paths run in the XY plane.
            side = [0.0, 0.0, 1.0]
            normal = [tangent[1] * side[2], -tangent[0] * side[2], 0.0]
            rings.append([self.vertex(*[point[k] + radius * (math.cos(2 * math.pi * a / TUBE) *
                                                             normal[k] + math.sin(
                                                                 2 * math.pi * a / TUBE) * side[k])
                                        for k in range(3)])
                          for a in range(TUBE)])
        for lower, upper in zip(rings, rings[1:]):
            for a in range(TUBE):
                b = (a + 1) % TUBE
                self.face(lower[a], lower[b], upper[b], upper[a])
        self.face(*rings[0])
        self.face(*reversed(rings[-1]))


def main():
    model = Model()
    model.lines.append("# A teapot-like model for trying 'wire3dd import --fit', written by "
                       "data/teapot.py.")
    model.revolve("body", body_profile())
    model.revolve("lid", lid_profile())
    spout = [(1.15 + 0.9 * t, 0.45 + 0.85 * t * t, 0.0) for t in (i / 7 for i in range(8))]
    model.tube("spout", spout, 0.16)
    handle = [(-1.1 - 0.45 * math.sin(math.pi * t), 0.35 + 0.75 * t, 0.0)
              for t in (i / 9 for i in range(10))]
    model.tube("handle", handle, 0.08)
    text = "\n".join(model.lines) + "\n"
    if len(sys.argv) > 1:
        with open(sys.argv[1], "w") as out:
            out.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
