#pragma once
// Makes every reflected UI type known by name for content files.
namespace engine {
void RegisterUiTypes();
}
