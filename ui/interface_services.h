// Start-up of the interface services: settings, screen save buffer, cursor shape.
#pragma once

// Loads Kivora.DEF (or the defaults), allocates the screen save buffer and
// saves the cursor shape in force. Called once, at start-up.
void StartInterfaceServices();
