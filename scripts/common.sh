# What the scripts share. Everything here prints to standard error only.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# install_packages GROUP...: installs what is missing of those groups in scripts/packages.
install_packages() {
    local group packages package missing=() sudo=()
    while read -r group packages; do
        [[ " $* " == *" $group "* ]] || continue
        for package in $packages; do
            [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed ]] ||
                missing+=("$package")
        done
    done <"$root/scripts/packages"
    ((${#missing[@]})) || return 0

    if ((EUID != 0)); then
        # sudo runs only where it need not ask: a user who may not use it would be asked for a
        # password three times, only to be refused.
        local has_sudo=0
        command -v sudo >/dev/null && has_sudo=1
        if ((!has_sudo)) || ! sudo -n true 2>/dev/null </dev/null; then
            echo "These Debian packages are missing: ${missing[*]}"
            echo "Install them as root:"
            echo "    apt-get update && apt-get install --no-install-recommends ${missing[*]}"
            echo -n "or run this script as root, or give this user sudo rights, "
            echo "and it will install them."
            ((!has_sudo)) || echo "Where sudo asks for a password, run 'sudo -v' just before."
            return 1
        fi
        sudo=(sudo -n)
    fi
    echo "Installing ${missing[*]}"
    "${sudo[@]}" apt-get update -qq </dev/null
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -qq --no-install-recommends "${missing[@]}" </dev/null
} >&2

# build PRESET [TARGET...]: says nothing when there is nothing to build.
build() (
    set -o pipefail
    cd "$root"
    [[ -f build/$1/build.ninja ]] || cmake --preset "$1"
    cmake --build --preset "$1" ${2:+--target "${@:2}"} | sed -u '/^ninja: no work to do\.$/d'
) >&2 </dev/null
