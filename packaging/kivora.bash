# bash completion for kivora: the commands, the options of each, and the
# values that have a fixed set (a date is offered as today's, YYYY-MM-DD).
# Examples: kivora install --transfer 2026-03-20 --embryo-age 5 (a day-5
# transfer); kivora install --lmp 2026-02-01 --scan 2026-05-01 --crl 45 (a
# 12-week scan that redates; --crl 52 keeps the LMP date); kivora when 30 40+0.
# Plain bash: it needs nothing from the bash-completion package.
_kivora() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local common="-C --directory -h --help -V --version"
    local install_options="--name --lmp --cycle --conception --first-child --naegele
        --left-margin --top-margin --printer-codes --primary-colour --secondary-colour
        --due --transfer --embryo-age --scan --crl --scan-age"
    COMPREPLY=()

    case $prev in
        -C | --directory)
            COMPREPLY=($(compgen -d -- "$cur"))
            return
            ;;
        --date | --lmp | --conception | --due | --transfer | --scan)
            local values
            values=$(date +%F)
            [[ $prev == --lmp || $prev == --conception ]] && values+=" none"
            COMPREPLY=($(compgen -W "$values" -- "$cur"))
            return
            ;;
        --schedule)
            COMPREPLY=($(compgen -W "uk us who none" -- "$cur"))
            return
            ;;
        --embryo-age)
            COMPREPLY=($(compgen -W "3 5 6" -- "$cur"))
            return
            ;;
        --first-child | --naegele)
            COMPREPLY=($(compgen -W "yes no" -- "$cur"))
            return
            ;;
        --remind | --name | --cycle | --left-margin | --top-margin | --printer-codes | --primary-colour | \
            --secondary-colour | --primary-color | --secondary-color | --crl | --scan-age)
            return
            ;;
    esac

    # The command, if one is given already; after -- only the command is left.
    local command="" word index ended=""
    for ((index = 1; index < COMP_CWORD; index++)); do
        word=${COMP_WORDS[index]}
        case $word in
            --) ended=1 ;;
            report | calendar | install | printer | schedule | when) command=$word ;;
        esac
    done

    if [[ $cur == -* && -z $ended ]]; then
        local options=$common
        case $command in
            report | when) options+=" --date" ;;
            calendar) options+=" --date --schedule --rhesus-negative --remind" ;;
            schedule) options+=" --date --schedule --rhesus-negative" ;;
            install) options+=" --date $install_options" ;;
        esac
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    elif [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "report calendar install printer schedule when" -- "$cur"))
    fi
    return 0
}
complete -F _kivora kivora
