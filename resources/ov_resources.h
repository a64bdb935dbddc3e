#pragma once

namespace ov {

// Registers the toolkit's bundles (widget images, toolkit translations, toolkit data such as
// ICC profiles). Idempotent.
void init_toolkit_resources();

} // namespace ov
