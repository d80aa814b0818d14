# bash completion for kivora: the commands, the options of each, and the
# values that have a fixed set (dates are offered as today's, YYYY-MM-DD).
_kivora() {
    local cur prev words cword
    _init_completion || return

    local commands="report calendar install printer"
    local common="-C --directory -h --help -V --version"
    local install_options="--name --lmp --cycle --conception --first-child --naegele
        --left-margin --top-margin --printer-codes --primary-colour --secondary-colour"

    case $prev in
        -C | --directory)
            _filedir -d
            return
            ;;
        --date | --lmp | --conception)
            local values=$(date +%F)
            [[ $prev == --date ]] || values+=" none"
            COMPREPLY=($(compgen -W "$values" -- "$cur"))
            return
            ;;
        --first-child | --naegele)
            COMPREPLY=($(compgen -W "yes no" -- "$cur"))
            return
            ;;
        --name | --cycle | --left-margin | --top-margin | --printer-codes | --primary-colour | \
            --secondary-colour | --primary-color | --secondary-color)
            return
            ;;
    esac

    local command="" word
    for word in "${words[@]:1:cword-1}"; do
        case $word in
            report | calendar | install | printer)
                command=$word
                break
                ;;
        esac
    done

    if [[ $cur == -* ]]; then
        local options=$common
        case $command in
            report | calendar) options+=" --date" ;;
            install) options+=" --date $install_options" ;;
        esac
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    [[ -z $command ]] && COMPREPLY=($(compgen -W "$commands" -- "$cur"))
} &&
    complete -F _kivora kivora
