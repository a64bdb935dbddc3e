#pragma once

namespace ov {

// Registers the toolkit's bundles (widget images, toolkit translations). Idempotent.
void init_toolkit_resources();

} // namespace ov
