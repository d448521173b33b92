// Whether standard error is a terminal: tools write progress lines only where someone watches.
#pragma once

bool StandardErrorIsTerminal();
// Whether standard output is a terminal: binary output is not sent there.
bool StandardOutputIsTerminal();
