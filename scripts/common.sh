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
        if ! command -v sudo >/dev/null; then
            echo "These Debian packages are missing: ${missing[*]}"
            echo "Install them as root:"
            echo "    apt-get update && apt-get install --no-install-recommends ${missing[*]}"
            echo "or install sudo, and this script will install them."
            return 1
        fi
        sudo=(sudo)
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
