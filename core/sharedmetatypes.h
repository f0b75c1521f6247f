#pragma once

// Registers with Qt's meta-type system every value type that travels on the engine/GUI bus or
// through queued connections between subsystems, under the names the signals use. Call once
// from the main thread before any such connection is made; calling it again does no harm.
void registerSharedMetaTypes();
