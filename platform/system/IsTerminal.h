// Whether standard error is a terminal: tools write progress lines only where someone watches.
#pragma once

bool StandardErrorIsTerminal();
