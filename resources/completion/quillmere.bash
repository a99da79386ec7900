# SPDX-License-Identifier: MIT
# Bash completion for quillmere's command line.
_quillmere()
{
    local current=${COMP_WORDS[COMP_CWORD]}
    case ${COMP_WORDS[COMP_CWORD-1]} in
    --source | --destination)
        compopt -o filenames
        mapfile -t COMPREPLY < <(compgen -d -- "$current")
        return
        ;;
    --existing)
        mapfile -t COMPREPLY < <(compgen -W 'skip overwrite abort' -- "$current")
        return
        ;;
    esac
    mapfile -t COMPREPLY < <(compgen -W '--list --export --source --destination --existing --help --version' \
        -- "$current")
}
complete -F _quillmere quillmere
