/*
 * Turns a fixed table of names and values into host variables and holds them in one list that
 * expression lookups can search. CreateNamedConstants allocates the pointer array and passes each
 * table row to AddNamedConstant, which builds a variable and appends it at gPosition. The list's
 * Count is set once, after the last row, so readers see an empty list until the build is complete.
 * FreeNamedConstants returns everything to the start state and also runs first in each build.
 */
#include "expr/constants.h"
#include <cstring>
#include "expr/expr_node.h"
#include "expr/varlist.h"
#include "mode/host.h"
#include "mode/host_names.h"

namespace {

struct NamedConstant {
    const char* Name;
    double Value;
};

// In name order.
constexpr NamedConstant kNamedConstants[NAMED_CONSTANT_COUNT] = {
    {"_acres_per_sq_km", 247.1},
    {"_air_density", 1.293},
    {"_air_mol_mass", 0.02897},
    {"_atm_per_psi", 0.06804},
    {"_avagadro", 6.022e23},
    {"_boltzmann", 1.3807e-23},
    {"_c", 2.997925e8},
    {"_cm_per_in", 2.54},
    {"_coulomb_const", 8.98755e9},
    {"_deg_per_rad", 57.2958},
    {"_earth_esc_spd", 11200.0},
    {"_earth_grav", 9.80665},
    {"_earth_mass", 5.98e24},
    {"_earth_radius", 6.37e6},
    {"_earth_to_moon", 3.844e8},
    {"_earth_to_sun", 1.496e11},
    {"_eps0", 8.85419e-12},
    {"_erg_per_joule", 1.0e7},
    {"_eulers_const", 0.5772156649015329},
    {"_ft_per_m", 3.280839895},
    {"_g", 6.672e-11},
    {"_gas_const", 8.314},
    {"_gauss_per_tesla", 10000.0},
    {"_gm_per_oz", 28.34952313},
    {"_golden_ratio", 1.618033988749895},
    {"_h", 6.6262e-34},
    {"_hbar", 1.05459e-34},
    {"_joule_per_btu", 1054.35},
    {"_joule_per_cal", 4.184},
    {"_joule_per_ftlb", 1.356},
    {"_joule_per_kwh", 3.6e6},
    {"_kg_per_slug", 14.59},
    {"_km_per_mi", 1.609344},
    {"_knots_per_mph", 0.86897624},
    {"_lbs_per_kg", 2.204622622},
    {"_lit_per_gal", 3.785411784},
    {"_me", 9.1095e-31},
    {"_mn", 1.67495e-27},
    {"_moon_grav", 1.62},
    {"_moon_mass", 7.35e22},
    {"_moon_period", 2360448.0},
    {"_moon_radius", 1.738e6},
    {"_mp", 1.67265e-27},
    {"_mu0", 1.256637e-6},
    {"_oz_per_gal", 128.0},
    {"_pasc_per_atm", 101325.0},
    {"_pasc_per_psi", 6895.0},
    {"_pasc_per_torr", 133.32},
    {"_pi", 3.141592653589793},
    {"_qe", 1.60219e-19},
    {"_solar_const", 1350.0},
    {"_speed_sound", 331.0},
    {"_sun_mass", 1.99e30},
    {"_sun_radius", 6.96e8},
    {"_watts_per_hp", 745.712},
    {"_zero_deg_cels", 273.15},
};

VariableList gConstants{};
int32_t gPosition = 0;

}  // namespace

// Does nothing when the array is not allocated, when all 56 positions are used or when the host
// has no qyNewVariable. Count is left alone here; CreateNamedConstants sets it from gPosition.
void AddNamedConstant(const char* name, double value) {
    if (!gConstants.Items || gPosition >= NAMED_CONSTANT_COUNT || !qyNewVariable) return;
    Variable* v = qyNewVariable(1);
    if (!v) {
        ReportOutOfMemory();
        return;
    }
    if (qyStringCopy) qyStringCopy(&v->Name, name);
    else v->Name = HostStrDup(name);
    // A variable without a name could not be found, so it is freed and gPosition stays put: the
    // next constant takes the same slot.
    if (!v->Name) {
        ReportOutOfMemory();
        HostFreeBlock(v);
        return;
    }
    v->Value = value;
    // The evaluator reads a variable's Result: keep it in step with Value.
    v->Result.Type = QY_ARG_DOUBLE;
    ValueSet(v->Result.Value, value);
    // Index is the slot in the list; with nothing skipped, "_acres_per_sq_km" gets 0 and
    // "_zero_deg_cels" gets 55.
    v->Index = static_cast<uint32_t>(gPosition);
    gConstants.Items[gPosition] = v;
    gPosition += 1;
}

void CreateNamedConstants() {
    FreeNamedConstants();
    gPosition = 0;
    // One pointer more than there are constants: 57 slots, the last of which, slot 56, holds the
    // closing null.
    gConstants.Items = static_cast<Variable**>(HostAllocBlock(NAMED_CONSTANT_COUNT + 1, sizeof(Variable*)));
    if (!gConstants.Items) {
        ReportOutOfMemory();
        gConstants.Count = 0;
        return;
    }
    for (const NamedConstant& c : kNamedConstants) AddNamedConstant(c.Name, c.Value);
    gConstants.Items[NAMED_CONSTANT_COUNT] = nullptr;
    // A constant the host could not make leaves the list shorter, never a gap.
    gConstants.Count = gPosition;
}

void FreeNamedConstants() {
    if (gConstants.Items) {
        // Walks all 56 slots rather than Count, so a slot that was never filled must read as null.
        for (int32_t i = 0; i < NAMED_CONSTANT_COUNT; ++i) {
            Variable* v = gConstants.Items[i];
            if (!v) continue;
            HostFreeBlock(v->Name);
            v->Name = nullptr;
            HostFreeBlock(v);
            gConstants.Items[i] = nullptr;
        }
        HostFreeBlock(gConstants.Items);
    }
    gConstants.Items = nullptr;
    gConstants.Count = 0;
    gPosition = 0;
}

const VariableList* NamedConstantList() { return &gConstants; }

int IsNamedConstant(const Variable* variable) {
    // Compares addresses, not names: another variable that merely shares a constant's name gives
    // 0.
    if (!variable || !variable->Name) return 0;
    return SearchVariableList(&gConstants, variable->Name) == variable ? 1 : 0;
}
