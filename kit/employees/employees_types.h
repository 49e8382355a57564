#pragma once
// Hired employees that shuttle between two stops on the navigation mesh.

namespace Stackyard::Employees {
// Makes the employee types known by name (e.g. "Stackyard.Employees.EmployeeAssigner").
void RegisterEmployeeTypes();
}  // namespace Stackyard::Employees
