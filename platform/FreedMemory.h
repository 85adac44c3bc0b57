#pragma once

// Hands the memory the heap holds free back to the system, so that a rare big task (a feed of
// many megabytes) leaves the resident size where it found it.
void ReturnFreedMemory();
